#pragma once

#include <filesystem>

// The application's own folders: documents (files the user's data lives in)
// and caches (files that may be fetched again). Tests point them at a
// temporary directory.
namespace fnd {

class AppFolders {
 public:
  // $TQN_HOME/Documents, else $HOME/.local/share/tqn/Documents; made on first use.
  static std::filesystem::path documents();
  // $TQN_HOME/Caches, else $HOME/.local/share/tqn/Caches; made on first use.
  static std::filesystem::path caches();

  // Replaces both folders (empty paths restore the defaults).
  static void set(std::filesystem::path documents, std::filesystem::path caches);
};

}  // namespace fnd
