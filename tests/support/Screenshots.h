#pragma once

// Where tests put the pictures they draw, for a person to look at: the build
// folder's screenshots/ (TQN_SCREENSHOT_DIR overrides it), never the source
// tree. The pictures kept in docs/screens are drawn on purpose by
// scripts/screenshots.

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "tests/support/BuildFolder.h"

namespace ui::testing {

inline std::filesystem::path screenshotFolder() {
  if (const char* dir = std::getenv("TQN_SCREENSHOT_DIR"); dir && *dir) return dir;
#ifdef TQN_BUILD_SCREENSHOT_DIR
  return inBuildFolder(TQN_BUILD_SCREENSHOT_DIR);
#else
  return std::filesystem::temp_directory_path() / "tqn-screenshots";
#endif
}

// `name` in the screenshot folder, which is made when missing.
inline std::filesystem::path screenshotPath(std::string_view name) {
  const auto folder = screenshotFolder();
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  return folder / name;
}

}  // namespace ui::testing
