#include "platform/services/AudioSession.h"

namespace svc {

std::shared_ptr<AudioSession> AudioSession::shared() {
  return ProcessInstance<AudioSession, LocalAudioSession>::get();
}

std::shared_ptr<AudioSession> AudioSession::install(std::shared_ptr<AudioSession> session) {
  return ProcessInstance<AudioSession, LocalAudioSession>::install(std::move(session));
}

bool LocalAudioSession::isOtherAudioPlaying() const {
  std::lock_guard lock(mutex_);
  return otherAudio_;
}

bool LocalAudioSession::setActive(bool active, std::string* error) {
  record_.add("setActive", {boolText(active)});
  std::lock_guard lock(mutex_);
  if (failure_) {
    if (error) *error = *failure_;
    return false;
  }
  active_ = active;
  return true;
}

void LocalAudioSession::setOtherAudioPlaying(bool playing) {
  std::lock_guard lock(mutex_);
  otherAudio_ = playing;
}

void LocalAudioSession::setFailure(std::optional<std::string> reason) {
  std::lock_guard lock(mutex_);
  failure_ = std::move(reason);
}

bool LocalAudioSession::isActive() const {
  std::lock_guard lock(mutex_);
  return active_;
}

std::shared_ptr<UrlOpener> UrlOpener::shared() { return ProcessInstance<UrlOpener, LocalUrlOpener>::get(); }

std::shared_ptr<UrlOpener> UrlOpener::install(std::shared_ptr<UrlOpener> opener) {
  return ProcessInstance<UrlOpener, LocalUrlOpener>::install(std::move(opener));
}

bool LocalUrlOpener::canOpenUrl(const std::string& url) const {
  auto starts = [&](const char* prefix) { return url.rfind(prefix, 0) == 0; };
  if (starts(kApplicationSettingsUrl)) {
    std::lock_guard lock(mutex_);
    return !settingsUnavailable_;
  }
  return starts("http://") || starts("https://") || starts("itms-apps://") || starts("itms-appss://");
}

bool LocalUrlOpener::openUrl(const std::string& url) {
  const bool opened = canOpenUrl(url);
  record_.add("openUrl", {url, boolText(opened)});
  return opened;
}

void LocalUrlOpener::setSettingsUnavailable(bool unavailable) {
  std::lock_guard lock(mutex_);
  settingsUnavailable_ = unavailable;
}

}  // namespace svc
