#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>

// Replaces a file so that a reader, or the next run after a crash, sees
// either the old contents whole or the new contents whole: the bytes go to a
// temporary file beside the target, are flushed to disk, and the temporary
// file is renamed over the target.
namespace fnd {

// Returns false (and leaves any old file untouched) when a step fails. The
// file is its user's alone unless the caller asks for another mode.
bool writeFileAtomically(const std::filesystem::path& path, const std::string& bytes, mode_t mode = 0600);

// Reads a whole file; false when it cannot be opened or read.
bool readWholeFile(const std::filesystem::path& path, std::string& bytes);

// Tests only: runs between the first and the second half of the temporary
// file's bytes, so that a test can stop the process in mid-write.
void setAtomicWriteInterruptForTesting(std::function<void()> hook);

}  // namespace fnd
