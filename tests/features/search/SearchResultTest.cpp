#include <gtest/gtest.h>

#include "features/search/results/SearchResultViewController.h"
#include "platform/ui/RefreshControl.h"
#include "tests/features/search/SearchFixture.h"

namespace search_result_test {

using namespace searchtest;
using ui::testing::byText;

class SearchResultTest : public SearchFixture {
 protected:
  SearchResultTest() {
    giveReferenceLists();
    onAction(200001, [this](const peer::AppRequest& request) {
      std::lock_guard lock(mutex_);
      const json query = request.reqJson["args"][0];
      // The outer array holds the results, of which the list of answers is the first. An empty
      // queue gives answers 1 to 3.
      if (replies_.empty()) return peer::AppReply::success(json::array({answersJson(1, 3)}));
      auto reply = replies_.front();
      replies_.erase(replies_.begin());
      (void)query;
      return reply;
    });
  }

  // Waits here as well as in the base, because mutex_ and replies_ go before the base destructor
  // runs and the action reaches them through `this`.
  ~SearchResultTest() override { awaitActions(); }

  // The stand-in's next replies to 200001, in order; then 3 answers each time.
  void queueReplies(std::vector<peer::AppReply> replies) {
    // Replaces what is still queued instead of adding to it. Call it before the screen opens,
    // since opening already sends the first query.
    std::lock_guard lock(mutex_);
    replies_ = std::move(replies);
  }

  // The count waited for is the total since the test began, so this suits only the first screen of
  // a test; a later one has to wait for a higher count.
  std::shared_ptr<SearchResultViewController> openKeyword(const std::string& text = "数学") {
    auto screen = pushScreen<SearchResultViewController>("SearchResultViewController", [&](auto& s) {
      s.setType(5);
      s.setIsKeyword(true);
      s.setSearchString(text);
    });
    EXPECT_TRUE(waitFor(200001, 1));
    return screen;
  }
  // The query is the first argument; when someone is signed in, the user comes after it.
  json lastQuery() const { return lastArgs(200001)[0]; }
  // A row of the subject or version panel (the bar's title may read the same).
  bool tapChoice(const SearchResultViewController& screen, const std::string& text) {
    const auto& panel = screen.searchConditionView();
    // The panel is null until a choice has first been opened. That and a missing row both give
    // false, so callers assert on the result.
    if (!panel) return false;
    const auto found = d_.findAll(byText(text), *panel);
    return !found.empty() && d_.tap(found.front());
  }
  // Tag 1 is the grade, 2 the subject and 3 the version. The volume has no button of its own.
  std::string title(const SearchResultViewController& screen, int tag) const {
    return screen.filterButton(tag)->currentTitle();
  }

  std::mutex mutex_;
  std::vector<peer::AppReply> replies_;
};

TEST_F(SearchResultTest, TheFirstQueryHasNoFiltersAndEveryChangeSendsAllFour) {
  signInPupil();
  auto screen = openKeyword();
  const json first = lastArgs(200001);
  EXPECT_EQ(first[0], (json{{"book_name", "数学"}, {"page", 0}, {"num_per_page", 20}}));
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[1]["id"], 42);  // the signed-in user follows
  EXPECT_EQ(screen->titleLabel()->text(), "数学");
  EXPECT_EQ(screen->searchTextField()->text(), "数学");
  EXPECT_EQ(screen->dataSource().size(), 3u);

  // Each step starts from the choices the one before it left, so the filters add up: {17, 2, -1,
  // 102} becomes {17, 2, 8, 102} once version 8 is chosen. -1 means no choice.
  struct Step {
    std::function<void()> choose;
    json filters;  // grade, subject, version, volume
    std::vector<std::string> titles;
  };
  const std::vector<Step> steps = {
      {[&] {
         ASSERT_TRUE(d_.tap("全部学科"));
         ASSERT_TRUE(tapChoice(*screen, "数学"));
       },
       {-1, 2, -1, -1},
       {"全部年级", "数学", "全部版本"}},
      {[&] {
         // The grade alone sends nothing; the tap on the volume applies both, giving 17 and 102,
         // their ids in the reference lists.
         ASSERT_TRUE(d_.tap("全部年级"));
         ASSERT_TRUE(d_.tap("七年级"));
         ASSERT_TRUE(d_.tap("下册"));
       },
       {17, 2, -1, 102},
       {"七年级", "数学", "全部版本"}},  // the grade alone, without the volume
      {[&] {
         ASSERT_TRUE(d_.tap("全部版本"));
         ASSERT_TRUE(tapChoice(*screen, "北师大版"));
       },
       {17, 2, 8, 102},
       {"七年级", "数学", "北师大版"}},
      {[&] {
         // Tapped as a button and not by its text, since 数学 is now also the screen's title.
         ASSERT_TRUE(d_.tap(screen->filterButton(2)));
         ASSERT_TRUE(tapChoice(*screen, "全部学科"));
       },
       {17, -1, 8, 102},
       {"七年级", "全部学科", "北师大版"}},
      {[&] {
         ASSERT_TRUE(d_.tap("七年级"));
         // The row for all grades only refills the volumes, and 全部 then applies the pair, which
         // puts both grade and volume back to -1.
         ASSERT_TRUE(d_.tap(byText("全部年级") && ui::testing::byClass("Label")));
         ASSERT_TRUE(d_.tap("全部"));
       },
       {-1, -1, 8, -1},
       {"全部年级", "全部学科", "北师大版"}},
  };
  // Opening the screen sent the first query, so the first step waits for a total of 2 and the
  // fifth for 6.
  std::size_t sent = 1;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.filters.dump());
    step.choose();
    ASSERT_TRUE(waitFor(200001, ++sent));
    d_.runUntilIdle();
    const json query = lastQuery();
    EXPECT_EQ(query["book_name"], "数学");
    // A changed filter starts again from the first page.
    EXPECT_EQ(query["page"], 0);
    EXPECT_EQ(json::array({query["grade_id"], query["subject_id"], query["book_version_id"], query["volumes_id"]}),
              step.filters);
    EXPECT_EQ((std::vector<std::string>{title(*screen, 1), title(*screen, 2), title(*screen, 3)}), step.titles);
    EXPECT_FALSE(screen->filterButton(1)->isSelected());
  }
}

TEST_F(SearchResultTest, OpeningAnotherPanelClosesTheGradePanelWithoutApplyingIt) {
  auto screen = openKeyword();
  ASSERT_TRUE(d_.tap("全部年级"));
  ASSERT_TRUE(screen->existingGradeView());
  EXPECT_FALSE(screen->existingGradeView()->isHidden());
  EXPECT_TRUE(screen->filterButton(1)->isSelected());
  ASSERT_TRUE(d_.tap("高一"));  // a grade only refills the volumes
  EXPECT_FALSE(screen->existingGradeView()->isHidden());

  ASSERT_TRUE(d_.tap("全部学科"));
  // The grade picked above goes with the panel: the last query of this test still has grade_id -1.
  EXPECT_TRUE(screen->existingGradeView()->isHidden());
  EXPECT_FALSE(screen->filterButton(1)->isSelected());
  ASSERT_TRUE(screen->searchConditionView());
  EXPECT_TRUE(screen->searchConditionView()->superview());
  // Few entries: as high as its rows, centred on the screen.
  const auto& list = screen->searchConditionView()->tableView();
  // Three subjects and the entry for all make four rows. The centre is that of the 320 by 568
  // screen.
  EXPECT_EQ(list->ui::View::frame().height(), 4 * ui::TableView::kDefaultRowHeight);
  EXPECT_EQ(list->center(), (ui::Point{160, 284}));
  ASSERT_TRUE(tapChoice(*screen, "全部学科"));
  EXPECT_FALSE(screen->searchConditionView()->superview());
  // Choosing the entry that already applies still sends a query.
  ASSERT_TRUE(waitFor(200001, 2));

  // The grade button twice: open, then closed, and nothing asked.
  ASSERT_TRUE(d_.tap("全部年级"));
  ASSERT_TRUE(d_.tap(screen->filterButton(1)));
  EXPECT_TRUE(screen->existingGradeView()->isHidden());
  // Lets a request that was wrongly sent end and be counted before the total is compared.
  d_.runUntil([&] { return tracker_.idle(); });
  EXPECT_EQ(requestsOf(200001).size(), 2u);
  EXPECT_EQ(lastQuery()["grade_id"], -1);
}

TEST_F(SearchResultTest, SearchingAgainWhileAQueryRunsDoesNothing) {
  peer::Gate held;
  queueReplies({peer::AppReply::success(json::array({answersJson(1, 3)}))});
  auto screen = openKeyword();
  // Installed once the opening query has ended, so only the search for 物理 meets the gate.
  onAction(200001, [&held](const peer::AppRequest&) {
    EXPECT_TRUE(held.passWithin(std::chrono::seconds(10)));
    return peer::AppReply::success(json::array({answersJson(50, 2, "物理")}));
  });
  // Tapping the field empties it: the query below carries 物理 and not 数学物理, and a search straight
  // after a tap is refused as empty.
  ASSERT_TRUE(d_.tap(screen->searchTextField()));
  ASSERT_TRUE(d_.type("物理"));
  ASSERT_TRUE(d_.tap("搜索"));
  EXPECT_TRUE(screen->isRequesting());
  // waitFor would not do here, because it also wants every request ended, and this one cannot end
  // while the gate is closed.
  ASSERT_TRUE(d_.runUntil([&] { return requestsOf(200001).size() == 2; }));
  ASSERT_TRUE(d_.tap("搜索"));
  ASSERT_TRUE(d_.tap("搜索"));
  held.open();
  ASSERT_TRUE(waitFor(200001, 2));
  d_.runUntilIdle();
  EXPECT_EQ(requestsOf(200001).size(), 2u);
  EXPECT_FALSE(screen->isRequesting());
  EXPECT_EQ(lastQuery()["book_name"], "物理");
  EXPECT_EQ(screen->titleLabel()->text(), "数学");  // the title keeps the first text
  EXPECT_EQ(screen->dataSource().size(), 2u);

  // Empty and unusual texts are refused with their messages.
  ASSERT_TRUE(d_.tap(screen->searchTextField()));
  ASSERT_TRUE(d_.tap("搜索"));
  EXPECT_TRUE(d_.isShown(SearchResultViewController::kEmptyText));
  d_.advance(std::chrono::seconds(2));
  ASSERT_TRUE(d_.type("a b"));
  ASSERT_TRUE(d_.tap("搜索"));
  EXPECT_TRUE(d_.isShown(SearchResultViewController::kInvalidText));
  EXPECT_EQ(requestsOf(200001).size(), 2u);
  awaitActions();  // the action held by the gate is done with it
}

TEST_F(SearchResultTest, AReplyToAnEarlierQueryIsDropped) {
  peer::Gate held;
  // Atomic because the second call comes while the first is still held.
  std::atomic<int> calls{0};
  onAction(200001, [&](const peer::AppRequest&) {
    if (calls++ == 0) {
      EXPECT_TRUE(held.passWithin(std::chrono::seconds(10)));
      return peer::AppReply::success(json::array({answersJson(1, 20, "旧")}));
    }
    return peer::AppReply::success(json::array({answersJson(100, 2, "新")}));
  });
  // openKeyword waits for the first query to end, which the closed gate prevents, so the screen is
  // pushed directly.
  auto screen = pushScreen<SearchResultViewController>("SearchResultViewController", [](auto& s) {
    s.setType(5);
    s.setIsKeyword(true);
    s.setSearchString("数学");
  });
  // The opening query has to arrive before the filter sends another, so that the held reply
  // belongs to the older of the two.
  ASSERT_TRUE(d_.runUntil([&] { return requestsOf(200001).size() == 1; }));
  ASSERT_TRUE(d_.tap("全部学科"));
  ASSERT_TRUE(tapChoice(*screen, "英语"));
  ASSERT_TRUE(d_.runUntil([&] { return screen->dataSource().size() == 2; }));
  // Now the older reply comes in with 20 answers. Had it been taken, the list would no longer hold
  // the 2 newer ones.
  held.open();
  ASSERT_TRUE(d_.runUntil([&] { return tracker_.idle(); }));
  d_.runUntilIdle();
  ASSERT_EQ(screen->dataSource().size(), 2u);
  EXPECT_EQ(std::dynamic_pointer_cast<ZoneSelfAnswer>(screen->dataSource()[0])->getId(), 100);
  EXPECT_TRUE(d_.isShown("新 第100册"));
  EXPECT_FALSE(d_.isShown("旧 第1册"));
  EXPECT_EQ(title(*screen, 2), "英语");
  EXPECT_FALSE(screen->isRequesting());
  awaitActions();  // the action held by the gate is done with it
}

TEST_F(SearchResultTest, AFailedPullUpIsAskedAgainAndEveryPageShowsOnce) {
  // A full page is 20 answers. Page 1 fails at first and is asked for again by the next pull, so
  // three pulls bring only two further pages.
  queueReplies({peer::AppReply::success(json::array({answersJson(1, 20)})),
                peer::AppReply::failure(-1, "服务器忙"),
                peer::AppReply::success(json::array({answersJson(21, 20)})),
                peer::AppReply::success(json::array({answersJson(41, 7)}))});
  auto screen = openKeyword();
  for (std::size_t sent = 2; sent <= 4; ++sent) {
    pullUp(d_, *screen->tableView());
    ASSERT_TRUE(waitFor(200001, sent));
    d_.runUntilIdle();
  }
  std::vector<int> pages;
  for (const auto& request : requestsOf(200001)) pages.push_back(request.reqJson["args"][0]["page"].get<int>());
  EXPECT_EQ(pages, (std::vector<int>{0, 1, 1, 2}));
  // 20 + 20 + 7 answers. Ids running from 1 to 47 in order show that no page was lost, repeated or
  // misplaced.
  ASSERT_EQ(screen->dataSource().size(), 47u);
  for (std::size_t i = 0; i < screen->dataSource().size(); ++i) {
    EXPECT_EQ(std::dynamic_pointer_cast<ZoneSelfAnswer>(screen->dataSource()[i])->getId(),
              static_cast<std::int64_t>(i + 1));
  }
  // The last page brought 7 of the 20 asked for, which ends the list.
  EXPECT_EQ(screen->tableView()->refreshFooter()->state(), ui::RefreshComponent::State::NoMoreData);
}

TEST_F(SearchResultTest, NoAnswersShowTheNoResultPicture) {
  // A successful reply whose list of answers is empty, which is not the same as a failed one.
  queueReplies({peer::AppReply::success(json::array({json::array()})),
                peer::AppReply::success(json::array({answersJson(1, 2)}))});
  auto screen = openKeyword("无此书");
  ASSERT_TRUE(screen->existingNoResultView());
  EXPECT_TRUE(ui::testing::Driver::isVisible(*screen->existingNoResultView()));
  EXPECT_EQ(ui::testing::imageNameOf(*screen->existingNoResultView()), "search_noresult");
  apptest::saveScreenshot(d_, "search-results-no-result");

  pullDown(d_, *screen->tableView());
  ASSERT_TRUE(waitFor(200001, 2));
  d_.runUntilIdle();
  // The picture is kept and only hidden once answers arrive.
  EXPECT_TRUE(screen->existingNoResultView()->isHidden());
  EXPECT_EQ(screen->dataSource().size(), 2u);
}

TEST_F(SearchResultTest, SeriesModeListsOneSeriesWithoutASearchField) {
  auto screen = pushScreen<SearchResultViewController>("SearchResultViewController", [](auto& s) {
    s.setType(10);
    s.setIsKeyword(false);
    s.setSearchString("五年高考三年模拟");
    s.setSortId(88);
  });
  ASSERT_TRUE(waitFor(200001, 1));
  // The whole object is compared, so a book_name or any filter key in it would fail the test.
  EXPECT_EQ(lastQuery(), (json{{"sort_id", 88}, {"page", 0}, {"num_per_page", 20}}));
  EXPECT_EQ(lastArgs(200001).size(), 1u);  // signed out: no user
  EXPECT_EQ(screen->titleLabel()->text(), "五年高考三年模拟");
  EXPECT_FALSE(screen->searchTextField());
  EXPECT_FALSE(screen->suggestions());
  EXPECT_EQ(screen->advertSwitchType(), 10u);

  ASSERT_TRUE(d_.tap("数学 第2册"));
  settle();
  auto reader = std::dynamic_pointer_cast<AnswerReaderScreen>(d_.topController());
  ASSERT_TRUE(reader && reader->model());
  EXPECT_EQ(reader->model()->getId(), 2);
}

TEST_F(SearchResultTest, TheGradePanelPairsVolumesWithGradesAndCopesWithNoGrades) {
  auto screen = openKeyword();
  ASSERT_TRUE(d_.tap("全部年级"));
  auto panel = screen->existingGradeView();
  ASSERT_TRUE(panel);
  auto names = [&] {
    std::vector<std::string> out;
    for (const auto& item : *panel->showVolumesList()) out.push_back(referenceItemName(item));
    return out;
  };
  EXPECT_EQ(names(), (std::vector<std::string>{"上册", "下册"}));  // all grades: neither kind 3 nor 4
  // Grade 31 is listed with the number 3, and volume 301 is the only volume that has it too.
  ASSERT_TRUE(d_.tap("初一(五四制)"));
  EXPECT_EQ(names(), (std::vector<std::string>{"五四上"}));
  EXPECT_TRUE(d_.isShown("五四上"));
  EXPECT_FALSE(d_.isShown("上册"));
  apptest::saveScreenshot(d_, "search-results-grade-panel");
  ASSERT_TRUE(d_.tap("五四上"));
  ASSERT_TRUE(waitFor(200001, 2));
  // Both are positions, not ids: the grade is fourth in the full list, while the volume is first
  // among those shown for that grade, though third in the full list.
  EXPECT_EQ(screen->selectGrade(), 3);
  EXPECT_EQ(screen->selectVolumes(), 0);
  EXPECT_EQ(lastQuery()["volumes_id"], 301);
  EXPECT_EQ(lastQuery()["grade_id"], 31);

  // Before any configuration there are no grades: each column has its entry for all only.
  global_->gradeList = nullptr;
  global_->volumesList = nullptr;
  SearchGradeView empty({0, 0, 320, 300});
  EXPECT_EQ(empty.showVolumesList()->size(), 0u);
  auto fresh = pushScreen<SearchResultViewController>("SearchResultViewController", [](auto& s) {
    s.setType(5);
    s.setIsKeyword(true);
    s.setSearchString("语文");
  });
  // Two queries came from the earlier screen, so this one's first is the third.
  ASSERT_TRUE(waitFor(200001, 3));
  ASSERT_TRUE(d_.tap(fresh->filterButton(1)));
  EXPECT_EQ(fresh->existingGradeView()->gradeTable()->numberOfRows(0), 1);
  EXPECT_EQ(fresh->existingGradeView()->volumesTable()->numberOfRows(0), 1);
  // The volumes column has its entry for all even without lists, and tapping it still applies and
  // sends -1 for both.
  ASSERT_TRUE(d_.tap("全部"));
  ASSERT_TRUE(waitFor(200001, 4));
  const json query = lastQuery();
  EXPECT_EQ(json::array({query["grade_id"], query["volumes_id"]}), json::array({-1, -1}));
  EXPECT_EQ(fresh->filterButton(1)->currentTitle(), "全部年级");
}

}  // namespace search_result_test
