/*
 * Checks the search tab: its entry buttons, its notice strip and its list of recommended answers,
 * driven by taps and by posted notifications. Action 110022 supplies three recommendations, and
 * counting its requests shows which events make the tab load them again. Most tests put a zone
 * screen on tab 0 and the search screen on tab 1, with zone classes declared here that count how
 * often their guide is asked for.
 */
#include <gtest/gtest.h>

#include "app/TqnNotifications.h"
#include "app/models/ZoneReadingContext.h"
#include "features/search/home/KPSearchViewController.h"
#include "platform/ui/RefreshControl.h"
#include "tests/features/search/SearchFixture.h"

namespace search_tab_test {

using namespace searchtest;
using ui::testing::byText;

// The zone tab as its own class, and a screen derived from it.
class KPZoneViewController : public HomeViewController, public ZoneAnswerGuideScreen {
  UI_CLASS(KPZoneViewController, HomeViewController)

 public:
  void createZoneAnswerPromptView() override { ++guides; }
  // Tells a guide that was shown from a mere change of tab.
  int guides = 0;
};
// Is a zone screen by descent but not that very class, which is the difference the guide depends
// on.
class ZoneSubclass : public KPZoneViewController {
  UI_CLASS(ZoneSubclass, KPZoneViewController)
};

class SearchTabTest : public SearchFixture {
 protected:
  SearchTabTest() {
    onAction(110022, [](const peer::AppRequest&) {
      json list = answersJson(1, 3, "推荐");
      // Answer 2 starts out collected, so that a later change to not collected can be seen on its
      // row.
      list[1]["reprint_flag"] = true;
      return peer::AppReply::success(json::array({list}));
    });
  }
  // Without an argument the plain zone screen is used. Returns once the first recommendations have
  // been asked for, so tests count on from 1.
  std::shared_ptr<KPSearchViewController> showSearchTab(std::shared_ptr<HomeViewController> zone = nullptr) {
    zone_ = zone ? std::move(zone) : std::make_shared<KPZoneViewController>();
    auto search = ScreenRegistry::create<KPSearchViewController>("KPSearchViewController");
    showTabs({zone_, search});
    tabs_->setSelectedIndex(1);
    d_.runUntilIdle();
    EXPECT_TRUE(waitFor(110022, 1));
    return search;
  }
  void postLogin(const char* type) {
    fnd::NotificationCenter::defaultCenter().post(tqnnote::kLoginStatusOrUserInfoChanged, nullptr,
                                                  {{tqnnote::kUserChangeType, std::string(type)}});
    d_.runUntilIdle();
  }
  // Kept as the base type since it may be either zone class; tests cast it back to read the count.
  std::shared_ptr<HomeViewController> zone_;
};

TEST_F(SearchTabTest, ShowsTheEntriesTheNoticeAndTheRecommendations) {
  signInPupil();
  // In the application's own root: the tab bar makes the search tab by name.
  appData_->setIsFirstLaunch(false);
  showShell();
  tabs_->setSelectedIndex(1);
  d_.runUntilIdle();
  ASSERT_TRUE(waitFor(110022, 1));
  auto screen = std::dynamic_pointer_cast<KPSearchViewController>(navigation(1)->topViewController());
  ASSERT_TRUE(screen);
  // The user is the only argument here; no query goes before it.
  EXPECT_EQ(lastArgs(110022).size(), 1u);
  EXPECT_EQ(lastArgs(110022)[0]["id"], 42);
  EXPECT_EQ(screen->dataSource()->size(), 3u);
  for (const char* text : {"扫码搜索", "关键字搜索", "系列搜索", "输入条码", "热门推荐", "点击进入", "推荐 第1册"}) {
    EXPECT_TRUE(d_.isShown(text)) << text;
  }
  // Four buttons of 80 fill the width of 320; tag 3, for example, starts at x = 160.
  for (int tag = 1; tag <= 4; ++tag) {
    const auto button = screen->headerView()->viewWithTag(tag);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->frame(), (ui::Rect{(tag - 1) * 80.0, 0, 80, 80}));
  }
  EXPECT_EQ(screen->headerView()->frame(), (ui::Rect{0, 64, 320, 112}));
  // The list starts below the header, at 64 + 112 = 176, and is left 343 of the 568 points after
  // the 49 at the bottom.
  EXPECT_EQ(screen->tableView()->ui::View::frame(), (ui::Rect{0, 176, 320, 568 - 64 - 49 - 112}));
  EXPECT_TRUE(d_.find<ui::Label>(byText(KPSearchViewController::kNoticeText)));
  apptest::saveScreenshot(d_, "search-tab");

  // The number of events so far is the index of the first one the tap adds.
  const auto before = analytics_->events().size();
  ASSERT_TRUE(d_.tap("推荐 第2册"));
  settle();
  auto reader = std::dynamic_pointer_cast<AnswerReaderScreen>(d_.topController());
  ASSERT_TRUE(reader && reader->model());
  EXPECT_EQ(reader->model()->getId(), 2);
  // The answer carries where it was opened from; the collect changes tested further down are told
  // apart by this mark.
  EXPECT_EQ(ZoneSelfAnswerExtension::fromType(*reader->model()), ZoneSelfAnswerExtension::kFromSearchRecommend);
  EXPECT_EQ(analytics_->events().at(before), "3recommend_search_click");
}

TEST_F(SearchTabTest, EachEntryButtonOpensItsScreen) {
  auto screen = showSearchTab();
  const std::vector<std::pair<std::string, std::string>> entries = {
      {"扫码搜索", "ScanSearchViewController"},
      {"关键字搜索", "KeywordSearchViewController"},
      {"系列搜索", "SeriesSearchViewController"},
      {"输入条码", "InputCodeSearchViewController"},
  };
  // In the order of the entries, as both are read with the same index.
  const std::vector<std::string> events = {"3scan_search", "3keyword_search", "3series_search",
                                           "3scan_input_search"};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(entries[i].first);
    const auto before = analytics_->events().size();
    ASSERT_TRUE(d_.tap(entries[i].first));
    settle();
    EXPECT_TRUE(d_.topController()->isKindOf(entries[i].second));
    EXPECT_EQ(analytics_->events().at(before), events[i]);
    // Back to the tab's root without animation, so the next button can be tapped. Requests the
    // opened screen may have sent end before the next round.
    navigation(1)->popToRootViewControllerAnimated(false);
    d_.runUntil([&] { return tracker_.idle(); });
    d_.runUntilIdle();
  }
  EXPECT_EQ(d_.topController(), screen);
}

TEST_F(SearchTabTest, TheNoticeStripShowsTheZoneGuideOnlyOnTheZoneScreenItself) {
  auto screen = showSearchTab();
  auto zone = std::static_pointer_cast<KPZoneViewController>(zone_);
  ASSERT_TRUE(d_.tap("点击进入"));
  EXPECT_EQ(tabs_->selectedIndex(), 0);
  // The tab changes and the guide is asked for, as it has not been seen yet.
  EXPECT_EQ(zone->guides, 1);

  appData_->setHasZoneAnswerGuide(true);  // already seen: only the tab changes
  tabs_->setSelectedIndex(1);
  d_.runUntilIdle();
  ASSERT_TRUE(d_.tap("点击进入"));
  EXPECT_EQ(tabs_->selectedIndex(), 0);
  EXPECT_EQ(zone->guides, 1);
}

TEST_F(SearchTabTest, ADerivedZoneScreenGetsNoGuide) {
  auto screen = showSearchTab(std::make_shared<ZoneSubclass>());
  ASSERT_TRUE(d_.tap("点击进入"));
  EXPECT_EQ(tabs_->selectedIndex(), 0);
  // The counter is inherited, so a guide asked for on the derived screen would show here.
  EXPECT_EQ(std::static_pointer_cast<KPZoneViewController>(zone_)->guides, 0);
}

TEST_F(SearchTabTest, LoginLogoutPullDownAndCollectsAskAgainAndProfileUpdatesDoNot) {
  auto screen = showSearchTab();
  postLogin(tqnnote::kUserChangeTypeUpdateFromRequest);
  postLogin(tqnnote::kUserChangeTypeUpdateFromDB);
  // Gives a request that was wrongly sent the time to end and be counted.
  d_.runUntil([&] { return tracker_.idle(); });
  EXPECT_EQ(requestsOf(110022).size(), 1u);
  postLogin(tqnnote::kUserChangeTypeStatusLogin);
  ASSERT_TRUE(waitFor(110022, 2));
  postLogin(tqnnote::kUserChangeTypeStatusLogout);
  ASSERT_TRUE(waitFor(110022, 3));

  pullDown(d_, *screen->tableView());
  // Checked before waiting for the reply, because the header does not stay open until the answers
  // come.
  EXPECT_FALSE(screen->tableView()->refreshHeader()->isRefreshing());  // ended at once
  ASSERT_TRUE(waitFor(110022, 4));

  // Collect changes: the row's flag follows, answers from this list are skipped.
  auto post = [&](std::int64_t id, bool collected, unsigned fromType) {
    auto answer = std::make_shared<ZoneSelfAnswer>();
    answer->setId(id);
    ZoneSelfAnswerExtension::setFromType(*answer, fromType);
    fnd::NotificationCenter::defaultCenter().post(
        tqnnote::kMyAnswerCollectStatusChanged, nullptr,
        {{tqnnote::kCollectStatus, collected}, {tqnnote::kCollectAnswer, answer}});
    d_.runUntilIdle();
  };
  auto row = [&](std::size_t i) { return screen->dataSource()->getAs<ZoneSelfAnswer>(i); };
  // Answer 2 is row 1 and starts collected. A change marked as coming from this list leaves the
  // flag alone; the same change from the hot answers clears it.
  post(2, false, ZoneSelfAnswerExtension::kFromSearchRecommend);
  EXPECT_TRUE(row(1)->getReprintFlag());
  post(2, false, ZoneSelfAnswerExtension::kFromHotAnswers);
  EXPECT_FALSE(row(1)->getReprintFlag());
  post(99, true, 0);  // not in the list: nothing
  // Changes that name an answer are settled on the rows and send nothing.
  EXPECT_EQ(requestsOf(110022).size(), 4u);
  // Without an answer there is no row to correct, so the whole list is asked for again.
  fnd::NotificationCenter::defaultCenter().post(tqnnote::kMyAnswerCollectStatusChanged, nullptr,
                                                {{tqnnote::kCollectStatus, true}});
  ASSERT_TRUE(waitFor(110022, 5));
}

}  // namespace search_tab_test
