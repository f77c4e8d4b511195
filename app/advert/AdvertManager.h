#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The advert manager as the shell calls it: the start-up makes one and shows
// with it the splash advert of the launch and the one of a return after a
// long absence; the no-network alert asks it whether a splash is on screen.
// The advert system provides the real manager through install(); until then
// make() gives a placeholder that records what it is asked and shows nothing.
// Main thread only.
class AdvertManager {
 public:
  // Splash advert positions.
  static constexpr int kLaunchPosition = 1;
  static constexpr int kResumePosition = 11;

  using Factory = std::function<std::shared_ptr<AdvertManager>()>;

  virtual ~AdvertManager() = default;
  // A new manager: the installed factory's, else a placeholder.
  static std::shared_ptr<AdvertManager> make();
  // Returns the previous factory; null puts the placeholder back.
  static Factory install(Factory factory);

  // Shows the full-screen splash advert of the position.
  virtual void showScreenAdvert(int position) = 0;
  // False while a splash advert is on screen.
  virtual bool displayScreenAdvertFinished() const = 0;
};

// Stands for the advert manager until it is built: no splash is ever on
// screen; it keeps the calls in order ("showScreenAdvert 1").
class PlaceholderAdvertManager final : public AdvertManager {
 public:
  void showScreenAdvert(int position) override;
  bool displayScreenAdvertFinished() const override { return true; }
  std::vector<std::string> calls() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
};
