#pragma once

#include <filesystem>

// The application's own folders: documents (files the user's data lives in),
// caches (files that may be fetched again), temporary files and the files
// waiting to be uploaded. Tests point them at a temporary directory.
namespace fnd {

class AppFolders {
 public:
  // $TQN_HOME/Documents, else $HOME/.local/share/tqn/Documents; made on first use.
  static std::filesystem::path documents();
  // $TQN_HOME/Caches, else $HOME/.local/share/tqn/Caches; made on first use.
  static std::filesystem::path caches();

  // $TQN_HOME/tmp, else $HOME/.local/share/tqn/tmp; made on first use.
  static std::filesystem::path temporary();
  // $TQN_HOME/Upload, else $HOME/.local/share/tqn/Upload; made on first use.
  static std::filesystem::path upload();

  // Replaces both folders (empty paths restore the defaults).
  static void set(std::filesystem::path documents, std::filesystem::path caches);
  // Replaces the temporary and upload folders (empty paths restore the defaults).
  static void setScratch(std::filesystem::path temporary, std::filesystem::path upload);
};

}  // namespace fnd
