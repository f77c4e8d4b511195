#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/services/LocalClient.h"

// The application's audio session and the opening of URLs outside the
// application (the store page of an advertised application, the system
// settings page of this one).
namespace svc {

class AudioSession {
 public:
  virtual ~AudioSession() = default;
  static std::shared_ptr<AudioSession> shared();
  static std::shared_ptr<AudioSession> install(std::shared_ptr<AudioSession> session);

  virtual bool isOtherAudioPlaying() const = 0;
  // False, with the reason in `error` when given, when the change is refused.
  virtual bool setActive(bool active, std::string* error = nullptr) = 0;
};

class LocalAudioSession final : public AudioSession {
 public:
  bool isOtherAudioPlaying() const override;
  bool setActive(bool active, std::string* error = nullptr) override;

  void setOtherAudioPlaying(bool playing);
  // The next changes fail with this reason (none: they succeed).
  void setFailure(std::optional<std::string> reason);
  bool isActive() const;
  const CallRecord& record() const { return record_; }

 private:
  mutable std::mutex mutex_;
  CallRecord record_;
  bool otherAudio_ = false;
  bool active_ = false;
  std::optional<std::string> failure_;
};

class UrlOpener {
 public:
  // Opens this application's page of the system settings.
  static constexpr const char* kApplicationSettingsUrl = "app-settings:";

  virtual ~UrlOpener() = default;
  static std::shared_ptr<UrlOpener> shared();
  static std::shared_ptr<UrlOpener> install(std::shared_ptr<UrlOpener> opener);

  virtual bool canOpenUrl(const std::string& url) const = 0;
  virtual bool openUrl(const std::string& url) = 0;
};

// Opens nothing: records each URL. It can open http, https, the store's
// itms-apps and itms-appss links and the settings page.
class LocalUrlOpener final : public UrlOpener {
 public:
  bool canOpenUrl(const std::string& url) const override;
  bool openUrl(const std::string& url) override;

  // The settings page cannot be opened (older systems).
  void setSettingsUnavailable(bool unavailable);
  const CallRecord& record() const { return record_; }

 private:
  mutable std::mutex mutex_;
  CallRecord record_;
  bool settingsUnavailable_ = false;
};

}  // namespace svc
