#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// What the demo server remembers between requests: the answers each user
// has collected, the textbooks each chose, and which user signed in on which device, so that a device
// stays signed in when the server starts again on a kept data folder. Kept
// in "state.json" of the data folder (a private file in a private folder),
// rewritten whole on every change. Any thread.
namespace demo {

class State {
 public:
  // `folder` empty: kept in memory only.
  explicit State(std::filesystem::path folder);

  // Newest first.
  std::vector<std::int64_t> collected(std::int64_t userId) const;
  // False when the user had collected it already.
  bool collect(std::int64_t userId, std::int64_t answerId);
  void uncollect(std::int64_t userId, const std::vector<std::int64_t>& answerIds);

  // The textbook each user chose per subject (its id), if any.
  std::optional<std::int64_t> textbook(std::int64_t userId, std::int64_t subjectId) const;
  void setTextbook(std::int64_t userId, std::int64_t subjectId, std::int64_t textbookId);

  void noteDevice(const std::string& uuid, std::int64_t userId);
  std::map<std::string, std::int64_t> devices() const;

  std::filesystem::path file() const;

 private:
  void load();
  void save() const;  // under mMutex

  const std::filesystem::path mFolder;
  mutable std::mutex mMutex;
  std::map<std::int64_t, std::vector<std::int64_t>> mCollected;
  std::map<std::string, std::int64_t> mDevices;
  std::map<std::int64_t, std::map<std::int64_t, std::int64_t>> mTextbooks;  // user, subject -> textbook
};

}  // namespace demo
