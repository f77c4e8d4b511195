// A category page with the advert manager of the application: own advert
// rows merged into the articles by the article-list switch, drawn by the
// advert cell at their layout height, and kept out of the stored list.
#include <gtest/gtest.h>

#include "features/articles/ArticleScreens.h"
#include "features/articles/KPRelaxViewController.h"
#include "features/articles/rows/RelaxBaseCell.h"
#include "tests/features/account/AdvertFixture.h"
#include "tests/peer/RelaxStandIn.h"

namespace relax_tab_advert_test {

using namespace adverttest;

class RelaxTabAdverts : public AdvertFixture {
 protected:
  RelaxTabAdverts() {
    ArticleScreens::registerScreens();
    onAction(101625, [](const peer::AppRequest&) {
      return peer::AppReply::success(json::array({peer::relaxCategoriesJson()}));
    });
    onAction(101626, [](const peer::AppRequest& r) {
      const auto& a = r.reqJson["args"];
      return peer::AppReply::success(json::array({peer::relaxArticleListJson(
          a[1].get<std::int64_t>(), a[0].get<std::int64_t>(), a[3].get<std::int64_t>())}));
    });
    onAction(101615, [](const peer::AppRequest&) { return peer::AppReply::success(json::array()); });
  }
};

TEST_F(RelaxTabAdverts, OwnAdvertRowsJoinThePageButNotTheStoredList) {
  setSwitch(2, {{"firstPosition", 3}, {"onceLoadCount", 2}, {"intervalCount", 5}, {"displayCount", 2}});
  auto tab = ScreenRegistry::create<KPRelaxViewController>(ArticleScreens::kTabScreen);
  showTabs({tab});
  settle();
  ASSERT_TRUE(waitFor(101625, 1));
  d_.advance(std::chrono::seconds(1));
  ASSERT_TRUE(waitFor(101626, 1));
  EXPECT_EQ(requestsOf(101626).back().reqJson["args"][3], 8);
  auto page = tab->pages().at(0);
  ASSERT_TRUE(waitUntil([&] { return page->dataSource().size() > 8; }));
  const auto at = ui::IndexPath::forRow(3, 0);
  ASSERT_TRUE(page->isAdvert(at));
  EXPECT_FALSE(page->isAdvert(ui::IndexPath::forRow(2, 0)));
  // Position 2 leaves no strip under its advert rows.
  EXPECT_EQ(page->tableViewHeightForRowAtIndexPath(*page->tableView(), at), 93);
  d_.runUntilIdle();
  EXPECT_TRUE(std::dynamic_pointer_cast<RelaxAdvertCell>(page->tableView()->cellForRow(at)));
  auto stored = database_->getRelaxListWithCategoryId(1);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->size(), 8u);
}

}  // namespace relax_tab_advert_test
