#pragma once

namespace ui {

// The source tree's assets/ folder, where the assets are found unless the
// folder is set or TQN_ASSETS_DIR names another.
const char* sourceAssetDirectory();

}  // namespace ui
