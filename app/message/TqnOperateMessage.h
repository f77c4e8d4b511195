#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The handling of remote-notification payloads as the push callbacks call
// it (receiveUserInfo of the message handling: a message fetched by its id
// and stored, or a broadcast notice stored). The message screens provide it
// through install(); until then a placeholder keeps the payloads and does
// nothing with them. Payloads are the notification's JSON text. Main thread only.
class TqnOperateMessage {
 public:
  virtual ~TqnOperateMessage() = default;
  // The installed service (a recording placeholder unless one was installed).
  static std::shared_ptr<TqnOperateMessage> shared();
  // Returns the previous one; null puts the placeholder back.
  static std::shared_ptr<TqnOperateMessage> install(std::shared_ptr<TqnOperateMessage> service);

  virtual void receiveUserInfo(const std::string& payload) = 0;
};

// Stands for the message handling until it is built.
class PlaceholderOperateMessage final : public TqnOperateMessage {
 public:
  void receiveUserInfo(const std::string& payload) override;
  std::vector<std::string> payloads() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> payloads_;
};
