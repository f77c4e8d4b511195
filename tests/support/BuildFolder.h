#pragma once

// The build folder a test program runs from: the nearest folder above the
// program that holds CMakeCache.txt. The build compiles the paths it gives the
// tests (programs, pictures, assets) in relative to that folder, so that the
// compiled text is the same in every checkout and a compiler cache filled by
// one serves another.

#include <filesystem>
#include <system_error>

namespace ui::testing {

inline const std::filesystem::path& buildFolder() {
  static const std::filesystem::path folder = [] {
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    for (auto dir = program.parent_path(); !dir.empty(); dir = dir.parent_path()) {
      if (std::filesystem::exists(dir / "CMakeCache.txt", error)) return dir;
      if (dir == dir.parent_path()) break;
    }
    return program.parent_path();
  }();
  return folder;
}

// `relative`, a path the build gave relative to its folder, made absolute.
inline std::filesystem::path inBuildFolder(const char* relative) {
  return (buildFolder() / relative).lexically_normal();
}

}  // namespace ui::testing
