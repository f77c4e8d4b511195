#include <gtest/gtest.h>

#include <atomic>

#include "platform/ui/TextMeasurer.h"
#include "tests/app/WebPageFixture.h"
#include "tests/peer/Gate.h"
#include "tests/support/PostCounter.h"

namespace {

using webtest::kHtml;
using webtest::linkPage;
using WebPageTest = webtest::WebPageTest;

// The page is fetched on the web view's worker while the user leaves the
// screen; the fetch's answer comes back to a screen that is gone.
TEST_F(WebPageTest, AScreenThatGoesWhileItsPageIsComingIsLeftAlone) {
  // Widths without pango, whose font set-up thread syncs in ways ThreadSanitizer cannot see.
  ui::ScopedTextMeasurer measurer;
  peer::Gate reached, release;
  peer::OpenAtEnd openAtEnd{release};
  std::atomic<bool> answered{false};
  server_.setHandler("/slow.html", [&](const peer::RecordedRequest&) {
    reached.open();
    release.pass();
    peer::Reply reply{200, linkPage("慢", "/one.html", "慢"), kHtml};
    answered = true;
    return reply;
  });
  std::weak_ptr<KPWebViewController> gone;
  {
    auto screen = open(server_.baseUrl() + "/slow.html");
    gone = screen;
    reached.pass();
    EXPECT_TRUE(screen->webView()->isLoading());
    ASSERT_TRUE(d_.tap(screen->leftButton()));  // nothing to go back to yet: the screen goes
    settle();
  }
  EXPECT_EQ(navigation()->topViewController(), root_);
  EXPECT_TRUE(gone.expired());

  // Count what the worker posts from here on: its answer is the only post.
  ui::testing::PostCounter posts(d_.queue());
  release.open();
  EXPECT_TRUE(d_.runUntil([&] { return answered.load() && posts.posts() > 0; }));
  d_.runUntilIdle();  // the answer runs and finds no page to fill
  EXPECT_EQ(navigation()->topViewController(), root_);
}

}  // namespace
