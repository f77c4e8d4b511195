// The advert list base under the keyword search: an own advert row merged
// into the hot answers, its height and strip, its impression and its tap.
#include <gtest/gtest.h>

#include "features/adverts/AdvertBaseViewController.h"
#include "app/rows/AdvertView.h"
#include "app/rows/RelaxBaseCell.h"
#include "features/search/keyword/KeywordSearchViewController.h"
#include "tests/features/adverts/AdvertFixture.h"

namespace advert_list_test {

using namespace adverttest;

class AdvertList : public AdvertFixture {
 protected:
  AdvertList() {
    onAction(110024, [](const peer::AppRequest& request) {
      const int page = request.reqJson["args"][1].get<int>();
      return peer::AppReply::success(json::array({searchtest::answersJson(page * 20 + 1, 20, "热门")}));
    });
  }
};

TEST_F(AdvertList, PaddingByPosition) {
  AdvertBaseViewController screen;
  for (const auto& [position, padding] : std::vector<std::pair<unsigned, double>>{{9, 10}, {8, 10}, {2, 0}, {4, 5}}) {
    screen.setAdvertSwitchType(position);
    EXPECT_EQ(screen.advertCellPadding(), padding) << position;
  }
}

TEST_F(AdvertList, KeywordSearchShowsAnOwnAdvertRow) {
  setSwitch(4, {{"advertiseTypeId", 4}, {"onceLoadCount", 1}, {"displayCount", 1}, {"firstPosition", 2}});
  auto screen = pushScreen<KeywordSearchViewController>("KeywordSearchViewController");
  ASSERT_TRUE(waitFor(110024, 1));
  ASSERT_TRUE(waitUntil([&] { return screen->dataSource().size() == 21; }));
  const auto at = ui::IndexPath::forRow(2, 0);

  ASSERT_TRUE(screen->isAdvert(at));
  EXPECT_FALSE(screen->isAdvert(ui::IndexPath::forRow(1, 0)));
  // Its layout height and the grey strip of position 4.
  EXPECT_EQ(screen->tableViewHeightForRowAtIndexPath(*screen->tableView(), at), 93 + 5);
  d_.runUntilIdle();
  auto cell = std::dynamic_pointer_cast<RelaxAdvertCell>(screen->tableView()->cellForRow(at));
  ASSERT_TRUE(cell);
  EXPECT_TRUE(d_.isShown("位置2的第1条广告：暑期阅读营报名中")) << "the own server is asked for article list adverts";
  ASSERT_TRUE(waitUntil([&] {
    return ui::testing::imageNameOf(*cell->advertView()->imageView()) != std::optional<std::string>("relax_image_default");
  })) << "its picture from the advert picture root";
  apptest::saveScreenshot(d_, "advert-keyword-search");
  // Shown: one display log; tapped: the click statistics, its log and its page.
  ASSERT_TRUE(waitUntil([&] { return adverts.requests("advertiseClickLog.do").size() == 1; }));
  EXPECT_TRUE(screen->isAdvertClicked(at));
  ASSERT_TRUE(waitFor(101617, 1));
  settle();
  EXPECT_TRUE(d_.topController()->isKindOf("KPWebViewController"));
}

}  // namespace advert_list_test
