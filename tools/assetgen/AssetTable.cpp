// The table assetgen reads unless --table names another: the source tree's
// tools/assetgen/assets.table. Compiled on its own (CMakeLists.txt), so that
// the checkout's absolute path is compiled into this file only.
const char* defaultAssetTable();
const char* defaultAssetTable() { return TQN_ASSET_TABLE; }
