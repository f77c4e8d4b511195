#pragma once

#include <optional>
#include <string>

// The keys of a broadcast push payload as a record. The push handling reads
// the payload itself and never fills one.
class MessageModel {
 public:
  const std::optional<std::string>& alert() const { return alert_; }
  void setAlert(std::optional<std::string> alert) { alert_ = std::move(alert); }
  const std::optional<std::string>& _j_msgid() const { return jMsgid_; }
  void set_j_msgid(std::optional<std::string> msgid) { jMsgid_ = std::move(msgid); }
  const std::optional<std::string>& badge() const { return badge_; }
  void setBadge(std::optional<std::string> badge) { badge_ = std::move(badge); }
  const std::optional<std::string>& sound() const { return sound_; }
  void setSound(std::optional<std::string> sound) { sound_ = std::move(sound); }

 private:
  std::optional<std::string> alert_;
  std::optional<std::string> jMsgid_;
  std::optional<std::string> badge_;
  std::optional<std::string> sound_;
};
