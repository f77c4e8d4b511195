#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/message/TqnOperateMessage.h"

class QObjectModel;

// Turns a remote-notification payload into a stored message of the message
// centre and into the few refreshes a message asks for. A targeted payload
// ("MID") names a message the server holds for this user (-1: only the score
// is reloaded); a broadcast ("aps" -> "alert", "_j_msgid") becomes a system
// notice. Whether a payload was seen before is the database's answer alone.
//
// A payload whose id is missing or not a whole number, or a broadcast with no
// text, is dropped and logged without its text. Nothing happens while nobody
// is signed in. Keeps no state. Main thread only.
class TqnOperateMessageService final : public TqnOperateMessage {
 public:
  static constexpr const char* kMessageScreen = "MessageViewController";
  static constexpr int kTypeUploadedBook = 1;
  static constexpr int kTypeApplyBook = 2;
  static constexpr int kTypeSystemNotice = 4;
  static constexpr int kTypeBookMessage = 7;

  void receiveUserInfo(const std::string& payload) override;

  static void loadApplyBook(std::int64_t applyBookId);
  static void loadBook(std::int64_t bookId);
  // Skipped while no user is in memory (before the start-up login returns).
  static void reloadScore();
  // Only while the application is not active, and not over a centre on top.
  static void gotoMessageCenter();
  // The centre on top reads its list again.
  static void updateMessageCenter();

  // A whole number, from a number or a decimal text; none otherwise.
  static std::optional<std::int64_t> wholeNumber(const QObjectModel& object, const std::string& key);
  // Percent escapes replaced and read as UTF-8; the text itself when that fails.
  static std::string percentDecoded(const std::string& text);

 private:
  static void receiveTargeted(std::int64_t mid);
  static void receiveBroadcast(const QObjectModel& payload, const std::string& userId);
};
