#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/View.h"

class RelaxArticleBase;
class ZoneSelfAnswer;

// What the shell uses of the sharing that the account screens provide: the
// share manager's configuration and two shares, and the two share pickers.
// The pickers are made by class name through the screen registry
// ("PopShareView", "TqnShareAlertView") and answer these interfaces; the
// share manager is reached through TqnShareService. Until the account
// screens are built, the registry holds plain placeholder pickers and the
// service only records and logs what it is asked. Main thread only.

// The share types the pickers report (their buttons' tags).
namespace tqnshare {
inline constexpr int kQQZone = 200;
inline constexpr int kQQFriend = 201;
inline constexpr int kSinaWeibo = 202;
inline constexpr int kWechatTimeline = 203;
inline constexpr int kWechatFriend = 204;
inline constexpr const char* kPopShareView = "PopShareView";
inline constexpr const char* kTqnShareAlertView = "TqnShareAlertView";
}  // namespace tqnshare

class PopShareViewDelegate {
 public:
  virtual ~PopShareViewDelegate() = default;
  // The tag of the tapped grid button.
  virtual void shareViewButtonDidClicked(int tag) = 0;
};

// The full-screen invite pop-up with a grid of share buttons.
class PopShareViewProtocol {
 public:
  virtual ~PopShareViewProtocol() = default;
  // One button per icon and title, tagged 200 + its index.
  virtual void setupUiWithIconArray(const std::vector<std::string>& icons,
                                    const std::vector<std::string>& titles) = 0;
  virtual void setDelegate(std::weak_ptr<PopShareViewDelegate> delegate) = 0;
  // On the key window.
  virtual void show() = 0;
  virtual void dismiss() = 0;
};

class TqnShareAlertViewDelegate {
 public:
  virtual ~TqnShareAlertViewDelegate() = default;
  virtual void shareAlertViewDidShareWithType(int type) = 0;
};

// The bottom share sheet with the five share targets.
class TqnShareAlertViewProtocol {
 public:
  virtual ~TqnShareAlertViewProtocol() = default;
  virtual void setShareDelegate(std::weak_ptr<TqnShareAlertViewDelegate> delegate) = 0;
  // A null view means the key window.
  virtual void showInView(const std::shared_ptr<ui::View>& view) = 0;
};

// The share manager as the shell calls it.
class TqnShareService {
 public:
  virtual ~TqnShareService() = default;
  // The installed service (a recording placeholder unless one was installed).
  static std::shared_ptr<TqnShareService> shared();
  // Returns the previous one; null puts the placeholder back.
  static std::shared_ptr<TqnShareService> install(std::shared_ptr<TqnShareService> service);

  // Loads the share configuration unless it is loaded already: the start-up
  // asks when it sets sharing up and whenever the network becomes reachable.
  virtual void shareConfigRequest() = 0;
  // Shares the application itself to the target of `type`.
  virtual void shareApp(int type) = 0;
  // Shares an activity page with a text.
  virtual void shareActivity(int type, const std::string& webUrl, const std::string& text) = 0;
  // Shares an answer (the reader's share button).
  virtual void shareAnswer(int type, const std::shared_ptr<ZoneSelfAnswer>& answer) = 0;
  // Shares a community article: `kind` "mix" for a text article, "tuglie"
  // for a picture article. `done` hears, on the main queue, whether it was
  // shared. This base shares nothing and answers false.
  virtual void shareRelax(int type, const std::string& kind, const std::shared_ptr<RelaxArticleBase>& article,
                          std::function<void(bool shared)> done);
};

// Stands for the share manager until it is built: it shares nothing and
// keeps what it was asked, in order ("shareConfigRequest", "shareApp 201",
// "shareActivity 203 URL TEXT", "shareAnswer 204 ID").
class PlaceholderShareService final : public TqnShareService {
 public:
  void shareConfigRequest() override;
  void shareApp(int type) override;
  void shareActivity(int type, const std::string& webUrl, const std::string& text) override;
  void shareAnswer(int type, const std::shared_ptr<ZoneSelfAnswer>& answer) override;
  // "shareRelax 203 mix ID"; nothing is shared (false).
  void shareRelax(int type, const std::string& kind, const std::shared_ptr<RelaxArticleBase>& article,
                  std::function<void(bool shared)> done) override;
  std::vector<std::string> calls() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
};

namespace tqnshare {
// Registers the placeholder pickers under their class names unless a
// picker is registered there already (the screen registry calls it).
void registerPlaceholderPanels();
}  // namespace tqnshare
