#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/base/BaseViewController.h"
#include "app/share/TqnSharing.h"
#include "platform/ui/WebView.h"

// One web page inside the application, under the own bar; the opener sets
// urlStr (and the bar's title) before the screen shows. The back button
// first walks back through the page's own history. Only http and https
// addresses are loaded, first page and links alike: the addresses come
// from server data, and anything else leaves the page blank (and is
// logged). The page's scripts never talk to the screen. Main thread only.
class KPWebViewController : public BaseViewController,
                            public ui::WebViewDelegate,
                            public TqnShareAlertViewDelegate {
  UI_CLASS(KPWebViewController, BaseViewController)

 public:
  // The activity page the share action shares (a setting).
  static constexpr const char* kActivityPageSetting = "web.activityPage";
  static constexpr const char* kActivityShareText = "参与舟舟友谊永不翻船晒照活,获大奖.";
  static std::string activityPageAddress();
  // Whether the screen loads `url`: http and https only.
  static bool isLoadableAddress(const std::string& url);

  void viewDidLoad() override;
  void setupUI();
  // Makes the bridge the web view's delegate (passing on to this screen)
  // with a "share" handler that does nothing. Nothing calls it on its own.
  void setupBridge();
  // Back one page while the page has one to go back to; else the screen goes.
  void backBtnClick(ui::Control* sender) override;
  // With a sender, the activity page and its text are what is shared; then
  // the share sheet comes up over this screen.
  void shareAction(ui::Control* sender);
  void shareAlertViewDidShareWithType(int type) override;

  bool webViewShouldStartLoad(ui::WebView& webView, const std::string& url, ui::WebNavigationType type) override;
  void webViewDidFailLoad(ui::WebView& webView, const ui::WebLoadError& error) override;

  const std::string& urlStr() const { return urlStr_; }
  void setUrlStr(std::string url) { urlStr_ = std::move(url); }
  const std::shared_ptr<ui::WebView>& webView() const { return webView_; }
  const std::shared_ptr<ui::WebScriptBridge>& bridge() const { return bridge_; }
  const std::string& shareWebUrl() const { return shareWebUrl_; }
  void setShareWebUrl(std::string url) { shareWebUrl_ = std::move(url); }
  const std::string& shareText() const { return shareText_; }
  void setShareText(std::string text) { shareText_ = std::move(text); }

 private:
  std::string urlStr_;
  std::shared_ptr<ui::WebView> webView_;
  std::shared_ptr<ui::WebScriptBridge> bridge_;
  std::string shareWebUrl_;
  std::string shareText_;
};
