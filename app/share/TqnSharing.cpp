/*
 * Provides the share service and the two share pickers in a form that shares nothing, so the
 * calling code can run against the same interfaces. Callers reach the service through
 * TqnShareService::shared(), which makes a PlaceholderShareService when none is installed; it
 * writes its requests to a list that calls() returns. registerPlaceholderPanels puts the pickers
 * in the screen registry, and each picker reports the tag of the tapped button to a delegate it
 * holds weakly.
 */
#include "app/share/TqnSharing.h"

#include "app/ScreenRegistry.h"
#include "app/views/TqnBottomAlertView.h"
#include "models/book/ZoneAnswers.h"
#include "models/community/RelaxArticles.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace {

// Returns the pointer by reference, so shared() and install() work on the same slot. It is empty
// until one of them fills it.
std::shared_ptr<TqnShareService>& installedShareService() {
  static std::shared_ptr<TqnShareService> service;
  return service;
}

// The invite pop-up until it is built: its name over a plain grid of the
// given titles, tagged 200 + i; a tap beside the buttons closes it.
class PlaceholderPopShareView final : public ui::View, public PopShareViewProtocol {
 public:
  PlaceholderPopShareView() : ui::View(ui::Screen::bounds()) {
    setBackgroundColor(ui::Color::black().withAlpha(0.75));
    auto name = std::make_shared<ui::Label>(ui::Rect{0, 70, bounds().width(), 20});
    name->setText(tqnshare::kPopShareView);
    name->setTextColor(ui::Color::white());
    name->setTextAlignment(ui::TextAlignment::Center);
    addSubview(name);
  }

  std::string_view className() const override { return tqnshare::kPopShareView; }
  // Answers to the picker's own name, so code that looks for it by that name finds it, and also to
  // the placeholder class name, which tells it apart from a finished picker.
  bool isKindOf(std::string_view name) const override {
    return name == tqnshare::kPopShareView || name == PlaceholderViewController::kClassName ||
           ui::View::isKindOf(name);
  }
  using ui::View::isKindOf;

  // The icons are not used. Buttons run in three columns, with rows 70 apart from y 130: the fifth
  // title (i = 4) lands in the middle column at y 200 and gets tag 204.
  void setupUiWithIconArray(const std::vector<std::string>&, const std::vector<std::string>& titles) override {
    const double width = bounds().width() / 3;
    for (std::size_t i = 0; i < titles.size(); ++i) {
      const double x = width * static_cast<double>(i % 3);
      const double y = 130 + 70 * static_cast<double>(i / 3);
      auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom, ui::Rect{x, y, width, 50});
      button->setTitle(titles[i]);
      button->setTitleColor(ui::Color::white());
      button->titleLabel()->setFont(ui::Font::systemFont(12));
      button->setTag(tqnshare::kQQZone + static_cast<int>(i));
      // The button belongs to this view and keeps the handler, so a strong reference to the view
      // here would be a cycle that never frees it. weak_from_this also requires that the view is
      // already held by a shared_ptr.
      button->addTarget(
          [weak = std::weak_ptr<ui::View>(weak_from_this())](ui::Control& sender) {
            auto self = std::dynamic_pointer_cast<PlaceholderPopShareView>(weak.lock());
            if (!self) return;
            if (auto delegate = self->delegate_.lock()) delegate->shareViewButtonDidClicked(sender.tag());
          },
          ui::ControlEvent::TouchUpInside);
      addSubview(button);
    }
  }

  void setDelegate(std::weak_ptr<PopShareViewDelegate> delegate) override { delegate_ = std::move(delegate); }

  // Does nothing without a key window. The tap recognizer is added at the first show, as
  // weak_from_this is still empty in the constructor, and the check keeps a pop-up that is shown
  // again from collecting a second one.
  void show() override {
    auto window = ui::Application::shared().keyWindow();
    if (!window) return;
    if (gestureRecognizers().empty()) {
      addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
          [weak = std::weak_ptr<ui::View>(weak_from_this())](ui::GestureRecognizer&) {
            if (auto self = std::dynamic_pointer_cast<PlaceholderPopShareView>(weak.lock())) self->dismiss();
          }));
    }
    window->addSubview(shared_from_this());
  }

  void dismiss() override { removeFromSuperview(); }

 private:
  std::weak_ptr<PopShareViewDelegate> delegate_;
};

// The bottom share sheet until it is built: the common bottom sheet with
// the five targets by title; a tap reports the target's tag.
class PlaceholderShareAlertView final : public TqnBottomAlertView, public TqnShareAlertViewProtocol {
 public:
  PlaceholderShareAlertView() {
    // The titles follow the order of the share type constants, from kQQZone to kWechatFriend.
    setUpBtnWithImgNames({"", "", "", "", ""}, {"QQ空间", "QQ好友", "新浪微博", "微信朋友圈", "微信好友"});
  }

  std::string_view className() const override { return tqnshare::kTqnShareAlertView; }
  bool isKindOf(std::string_view name) const override {
    return name == tqnshare::kTqnShareAlertView || name == PlaceholderViewController::kClassName ||
           TqnBottomAlertView::isKindOf(name);
  }
  using TqnBottomAlertView::isKindOf;

  void setShareDelegate(std::weak_ptr<TqnShareAlertViewDelegate> delegate) override {
    shareDelegate_ = std::move(delegate);
  }
  // Settles both inherited declarations with one body. The qualified name is needed, since a plain
  // call would come back to this method.
  void showInView(const std::shared_ptr<ui::View>& view) override { TqnBottomAlertView::showInView(view); }

  // The delegate is told before the sheet is dismissed, and the sheet closes even when the
  // delegate is gone.
  void btnAction(ui::Button& button) override {
    if (auto delegate = shareDelegate_.lock()) delegate->shareAlertViewDidShareWithType(button.tag());
    dismiss();
  }

 private:
  std::weak_ptr<TqnShareAlertViewDelegate> shareDelegate_;
};

}  // namespace

// Also covers the state after install(nullptr): the next call makes a new placeholder with an
// empty record.
std::shared_ptr<TqnShareService> TqnShareService::shared() {
  auto& service = installedShareService();
  if (!service) service = std::make_shared<PlaceholderShareService>();
  return service;
}

// The result is null when no service had been installed or made yet. Handing it back to install()
// restores the earlier state in either case.
std::shared_ptr<TqnShareService> TqnShareService::install(std::shared_ptr<TqnShareService> service) {
  auto previous = std::move(installedShareService());
  installedShareService() = std::move(service);
  return previous;
}

void PlaceholderShareService::shareConfigRequest() {
  std::lock_guard lock(mutex_);
  calls_.emplace_back("shareConfigRequest");
}

void PlaceholderShareService::shareApp(int type) {
  fnd::writeLog("TqnShareService: nothing shares yet; the application to " + std::to_string(type));
  std::lock_guard lock(mutex_);
  calls_.push_back("shareApp " + std::to_string(type));
}

void PlaceholderShareService::shareActivity(int type, const std::string& webUrl, const std::string& text) {
  fnd::writeLog("TqnShareService: nothing shares yet; an activity page to " + std::to_string(type));
  std::lock_guard lock(mutex_);
  calls_.push_back("shareActivity " + std::to_string(type) + " " + webUrl + " " + text);
}

void PlaceholderShareService::shareAnswer(int type, const std::shared_ptr<ZoneSelfAnswer>& answer) {
  fnd::writeLog("TqnShareService: nothing shares yet; an answer to " + std::to_string(type));
  // A null answer, or one without an id, is recorded as "-", so the entry keeps its number of
  // parts.
  const std::string id = answer && answer->hasId() ? std::to_string(answer->getId()) : std::string("-");
  std::lock_guard lock(mutex_);
  calls_.push_back("shareAnswer " + std::to_string(type) + " " + id);
}

void TqnShareService::shareRelax(int, const std::string&, const std::shared_ptr<RelaxArticleBase>&,
                                 std::function<void(bool shared)> done) {
  // The answer is posted to the main queue and not given from inside the call; an empty callback
  // is skipped, as calling it would throw.
  if (done) fnd::postToMain([done = std::move(done)] { done(false); });
}

void PlaceholderShareService::shareRelax(int type, const std::string& kind,
                                         const std::shared_ptr<RelaxArticleBase>& article,
                                         std::function<void(bool shared)> done) {
  fnd::writeLog("TqnShareService: nothing shares yet; an article to " + std::to_string(type));
  const std::string id = article && article->hasId() ? std::to_string(article->getId()) : std::string("-");
  {
    // The inner scope ends the lock before the base is called, so the mutex covers nothing but the
    // list. Type 203, kind "mix" and article 12 are recorded as "shareRelax 203 mix 12".
    std::lock_guard lock(mutex_);
    calls_.push_back("shareRelax " + std::to_string(type) + " " + kind + " " + id);
  }
  TqnShareService::shareRelax(type, kind, article, std::move(done));
}

// Returns a copy made under the lock, so the caller can read it while further requests are
// recorded.
std::vector<std::string> PlaceholderShareService::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

namespace tqnshare {

// Each name is checked on its own, so one finished picker can be registered beside one
// placeholder. The registered functions make a new picker at each call.
void registerPlaceholderPanels() {
  if (!ui::ClassRegistry::isRegistered(kPopShareView)) {
    ScreenRegistry::registerView(kPopShareView, [] { return std::make_shared<PlaceholderPopShareView>(); });
  }
  if (!ui::ClassRegistry::isRegistered(kTqnShareAlertView)) {
    ScreenRegistry::registerView(kTqnShareAlertView, [] { return std::make_shared<PlaceholderShareAlertView>(); });
  }
}

}  // namespace tqnshare
