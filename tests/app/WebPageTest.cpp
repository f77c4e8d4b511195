#include <gtest/gtest.h>

#include "tests/app/WebPageFixture.h"

namespace {

using ui::testing::byText;
using webtest::kHtml;
using webtest::linkPage;
using WebPageTest = webtest::WebPageTest;

TEST_F(WebPageTest, BackWalksThePagesHistoryBeforeLeavingTheScreen) {
  auto screen = open(server_.baseUrl() + "/one.html");
  EXPECT_EQ(screen->webView()->frame(), (ui::Rect{0, 64, 320, 504}));
  ASSERT_TRUE(waitForPage(*screen, "/one.html"));
  EXPECT_EQ(screen->webView()->title(), "第一页");

  tapTheLink(*screen);
  ASSERT_TRUE(waitForPage(*screen, "/two.html"));
  EXPECT_EQ(screen->webView()->title(), "第二页");

  // Back once: the first page again, the screen stays.
  ASSERT_TRUE(d_.tap(screen->leftButton()));
  ASSERT_TRUE(waitForPage(*screen, "/one.html"));
  settle();
  EXPECT_EQ(navigation()->topViewController(), screen);
  // Back again: nothing left in the page's history, so the screen goes.
  ASSERT_TRUE(d_.tap(screen->leftButton()));
  settle();
  EXPECT_EQ(navigation()->topViewController(), root_);
  EXPECT_EQ(server_.requestCount(), 3u);  // one, two, one
}

TEST_F(WebPageTest, OnlyHttpAndHttpsAddressesAreLoaded) {
  for (const std::string url : {"javascript:alert(document.cookie)", "file:///etc/passwd", "about:blank", "",
                                "not an address", "ftp://127.0.0.1/x"}) {
    SCOPED_TRACE(url);
    const auto before = log().size();
    auto screen = open(url);
    d_.runUntilIdle();
    EXPECT_EQ(screen->webView()->url(), "");  // a blank page
    EXPECT_FALSE(screen->webView()->isLoading());
    ASSERT_EQ(log().size(), before + 1);
    EXPECT_NE(log().back().find("KPWebViewController: not loading"), std::string::npos);
    EXPECT_EQ(log().back().find("etc/passwd"), std::string::npos);  // the scheme at most, never the address
    ASSERT_TRUE(d_.tap(screen->leftButton()));
    settle();
    EXPECT_EQ(navigation()->topViewController(), root_);
  }
  EXPECT_EQ(server_.requestCount(), 0u);
  EXPECT_TRUE(KPWebViewController::isLoadableAddress("HTTPS://example.test/a"));
}

TEST_F(WebPageTest, LinksToOtherSchemesLeaveThePageAsItIs) {
  for (const char* path : {"/two.html", "/three.html"}) {  // an about: link, a javascript: link
    SCOPED_TRACE(path);
    auto screen = open(server_.baseUrl() + path);
    ASSERT_TRUE(waitForPage(*screen, path));
    const auto before = log().size();
    tapTheLink(*screen);
    d_.runUntilIdle();
    EXPECT_EQ(screen->webView()->url(), server_.baseUrl() + path);
    EXPECT_FALSE(screen->webView()->canGoBack());
    ASSERT_EQ(log().size(), before + 1);
    EXPECT_NE(log().back().find("KPWebViewController: not loading"), std::string::npos);
    navigation()->popViewControllerAnimated(false);
  }
}

TEST_F(WebPageTest, TheShareActionSharesTheActivityPage) {
  auto screen = open(server_.baseUrl() + "/one.html");
  ASSERT_TRUE(waitForPage(*screen, "/one.html"));
  screen->shareAction(nullptr);  // without a sender: whatever is set, empty here
  settle();  // the sheet slides up
  ASSERT_TRUE(d_.tap(byText("QQ好友")));
  settle();
  screen->shareAction(screen->leftButton().get());
  settle();
  ASSERT_TRUE(d_.tap(byText("微信好友")));
  settle();
  const std::string activity = fnd::Settings::shared().value(KPWebViewController::kActivityPageSetting);
  EXPECT_EQ(activity, "http://www.tqn.example/activity/activity_index.php");
  EXPECT_EQ(share_->calls(),
            (std::vector<std::string>{"shareActivity 201  ",
                                      "shareActivity 204 " + activity + "?platform= 参与舟舟友谊永不翻船晒照活,获大奖."}));

  // The bridge passes the web view's questions on; the screen's scheme rule still holds.
  screen->setupBridge();
  EXPECT_TRUE(screen->bridge()->hasHandler("share"));
  EXPECT_FALSE(screen->bridge()->webViewShouldStartLoad(*screen->webView(), "file:///etc/passwd",
                                                       ui::WebNavigationType::LinkClicked));
}

TEST_F(WebPageTest, Screenshot) {
  server_.setReply("/article.html",
                   {200,
                    "<html><body style=\"margin:12px;font-size:16px;color:#333\"><h2>题舟学伴暑期活动</h2>"
                    "<p>暑假到了，快来参加舟舟友谊永不翻船晒照活动吧！上传你和好朋友的合照，就有机会获得大奖。</p>"
                    "<p><a href=\"/one.html\">查看活动规则</a></p></body></html>",
                    kHtml});
  auto screen = open(server_.baseUrl() + "/article.html");
  screen->titleLabel()->setText("活动");
  ASSERT_TRUE(waitForPage(*screen, "/article.html"));
  d_.runUntilIdle();
  apptest::saveScreenshot(d_, "web-page");
}

}  // namespace
