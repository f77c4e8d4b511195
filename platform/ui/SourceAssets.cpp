#include "platform/ui/SourceAssets.h"

// The one place the checkout's absolute path is compiled in: this file is
// compiled on its own (platform/CMakeLists.txt), so a checkout in another
// folder compiles only it again and takes the rest from the compiler cache.
const char* ui::sourceAssetDirectory() { return TQN_SOURCE_ASSETS_DIR; }
