#pragma once

#include <gtest/gtest.h>

#include <mutex>

#include "app/web/KPWebViewController.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"
#include "tests/app/ShellFixture.h"
#include "tests/peer/Gate.h"
#include "tests/peer/StandInServer.h"

namespace webtest {

inline constexpr const char* kHtml = "text/html; charset=utf-8";

// A page whose first block is a tall link, so a tap near the top of the page follows it.
inline std::string linkPage(const std::string& heading, const std::string& href, const std::string& text) {
  return "<html><head><title>" + heading + "</title></head><body style=\"margin:0\"><a href=\"" + href +
         "\" style=\"display:block;height:60px;font-size:18px\">" + text + "</a><p>" + heading + "</p></body></html>";
}

// The web page screen pushed onto a tab, its pages served by a stand-in on
// 127.0.0.1 (fetched on the web view's worker threads).
class WebPageTest : public apptest::ShellFixture {
 protected:
  WebPageTest() {
    previousSink_ = fnd::setLogSink([this](const std::string& line) {
      std::lock_guard lock(logMutex_);
      log_.push_back(line);
    });
    server_.setReply("/one.html", {200, linkPage("第一页", "/two.html", "去第二页"), kHtml});
    server_.setReply("/two.html", {200, linkPage("第二页", "about:blank", "空白页"), kHtml});
    server_.setReply("/three.html", {200, linkPage("第三页", "javascript:alert(1)", "脚本"), kHtml});
    showTabs({root_});
  }
  ~WebPageTest() override { fnd::setLogSink(previousSink_); }

  std::shared_ptr<KPWebViewController> open(const std::string& url) {
    auto screen = std::make_shared<KPWebViewController>();
    screen->setUrlStr(url);
    navigation()->pushViewController(screen, true);
    settle();
    return screen;
  }
  bool waitForPage(const KPWebViewController& screen, const std::string& path) {
    return d_.runUntil([&] { return screen.webView()->url() == server_.baseUrl() + path && !screen.webView()->isLoading(); });
  }
  std::vector<std::string> log() {
    std::lock_guard lock(logMutex_);
    return log_;
  }
  // A tap on the page's first block, 30 points into the page.
  void tapTheLink(const KPWebViewController& screen) {
    const auto frame = ui::testing::Driver::frameInWindow(*screen.webView());
    d_.tap({100, frame.y() + 30});
  }

  peer::StandInServer server_;
  std::shared_ptr<BaseViewController> root_ = std::make_shared<BaseViewController>();
  std::mutex logMutex_;
  std::vector<std::string> log_;
  fnd::LogSink previousSink_;
};

}  // namespace webtest
