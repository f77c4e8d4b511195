#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/base/HomeViewController.h"
#include "framework/base/QException.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewLayout.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

// Raised when a child has no title to show.
class TqnDisplayViewControllerException : public QException {
 public:
  static constexpr const char* kName = "TqnDisplayViewControllerException";
  static constexpr const char* kReason = "没有设置Controller.title属性,应该把子标题保存到对应子控制器中";
  TqnDisplayViewControllerException() : QException(kName, kReason) {}
};

// Pages as wide and high as the collection view, side by side.
class TqnDisplayFlowLayout : public ui::CollectionViewFlowLayout {
 public:
  void prepareLayout() override;
};

// A container screen: its children's views as horizontal pages under a
// scrolling bar of their titles, with a sliding underline under the
// selected one. A tap on a title jumps to its page; a swipe settles on a
// page and selects its title; the bar keeps the selected title near the
// middle. Each choice posts "TqnDisplayViewClickOrScrollDidFinshNote" with
// the child; a tap on the selected title again also posts
// "TqnDisplayViewRepeatClickTitleNote".
//
// The children (added with addChildViewController) must carry their titles
// before the first appearance; later changes take refreshDisplay(). It is a
// tab screen too (HomeViewController). Main thread only.
class TqnDisplayViewController : public HomeViewController,
                                 public ui::CollectionViewDataSource,
                                 public ui::CollectionViewDelegate {
  UI_CLASS(TqnDisplayViewController, HomeViewController)

 public:
  static constexpr double kDefaultTitleHeight = 44;
  static constexpr double kMinimumTitleMargin = 20;
  static constexpr double kUnderlineHeight = 2;
  static constexpr double kUnderlineSeconds = 0.25;
  static constexpr const char* kCellIdentifier = "cell";

  // The places setUpTitleEffect's block fills: the bar's colour, the normal
  // and the selected title colour, the title font, and the title height.
  using TitleEffect = std::function<void(std::optional<ui::Color>& titleScrollViewColor,
                                         std::optional<ui::Color>& norColor, std::optional<ui::Color>& selColor,
                                         std::optional<ui::Font>& titleFont, double& titleHeight)>;

  TqnDisplayViewController();

  void viewDidLayoutSubviews() override;
  // At the first appearance only: the pages' cell class and colour, and the titles.
  void viewWillAppear(bool animated) override;

  // Measures the titles and sets the gaps; raises TqnDisplayViewControllerException for an untitled child.
  void setUpTitleWidth();
  void setUpAllTitle();
  void titleClick(ui::Label& label);
  void selectLabel(ui::Label& label);
  void setLabelTitleCenter(ui::Label& label);
  void setUpUnderLine(ui::Label& label);
  // Runs `effect` once and keeps the four looks it leaves (empty ones fall back to the defaults).
  void setUpTitleEffect(const TitleEffect& effect);
  // After the children changed: titles and pages again, then the selected index again.
  void refreshDisplay();

  int selectIndex() const { return selectIndex_; }
  // With the titles built, the page jumps at once (an index without a title is ignored).
  void setSelectIndex(int index);
  int selIndex() const { return selIndex_; }
  double titleMargin() const { return titleMargin_; }
  double lastOffsetX() const { return lastOffsetX_; }
  bool isAniming() const { return isAniming_; }
  bool isClickTitle() const { return isClickTitle_; }
  bool isInitial() const { return isInitial_; }

  double titleHeight() const { return titleHeight_; }
  void setTitleHeight(double height) { titleHeight_ = height; }
  bool isfullScreen() const { return isfullScreen_; }
  void setIsfullScreen(bool fullScreen) { isfullScreen_ = fullScreen; }
  // Getters with their defaults: black, system 15, white, the platform's red; the selected colour has none.
  ui::Color norColor() const;
  void setNorColor(std::optional<ui::Color> color) { norColor_ = std::move(color); }
  const std::optional<ui::Color>& selColor() const { return selColor_; }
  void setSelColor(std::optional<ui::Color> color) { selColor_ = std::move(color); }
  ui::Font titleFont() const;
  void setTitleFont(std::optional<ui::Font> font) { titleFont_ = std::move(font); }
  const std::optional<ui::Color>& titleScrollViewColor() const { return titleScrollViewColor_; }
  void setTitleScrollViewColor(std::optional<ui::Color> color) { titleScrollViewColor_ = std::move(color); }
  const std::optional<ui::Color>& underLineColor() const { return underLineColor_; }
  void setUnderLineColor(std::optional<ui::Color> color) { underLineColor_ = std::move(color); }

  // Made on first use.
  const std::shared_ptr<ui::View>& contentView();
  const std::shared_ptr<ui::ScrollView>& titleScrollView();
  const std::shared_ptr<ui::CollectionView>& contentScrollView();
  const std::shared_ptr<ui::View>& underLine();
  const std::vector<std::shared_ptr<ui::Label>>& titleLabels() const { return titleLabels_; }
  const std::vector<double>& titleWidths() const { return titleWidths_; }

  int collectionViewNumberOfItemsInSection(ui::CollectionView& view, int section) override;
  std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                               const ui::IndexPath& path) override;
  void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;
  void scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView) override;
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;

 private:
  std::shared_ptr<ui::ViewController> childAt(int index) const;
  void postSettled(const std::shared_ptr<ui::ViewController>& child, bool repeated);

  std::shared_ptr<ui::View> contentView_;
  std::shared_ptr<ui::ScrollView> titleScrollView_;
  std::shared_ptr<ui::CollectionView> contentScrollView_;
  std::shared_ptr<ui::View> underLine_;
  std::vector<std::shared_ptr<ui::Label>> titleLabels_;
  std::vector<double> titleWidths_;
  double lastOffsetX_ = 0;
  bool isClickTitle_ = false;
  bool isAniming_ = false;
  bool isInitial_ = false;
  double titleMargin_ = 0;
  int selIndex_ = 0;
  int selectIndex_ = 0;
  std::optional<ui::Color> titleScrollViewColor_;
  double titleHeight_ = kDefaultTitleHeight;
  std::optional<ui::Color> norColor_;
  std::optional<ui::Color> selColor_;
  std::optional<ui::Font> titleFont_;
  bool isfullScreen_ = false;
  std::optional<ui::Color> underLineColor_;
};
