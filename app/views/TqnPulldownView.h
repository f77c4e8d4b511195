#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/views/InfoItemModel.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/View.h"

class TqnGlobalData;
class TqnPulldownView;

class TqnPulldownViewDelegate {
 public:
  virtual ~TqnPulldownViewDelegate() = default;
  // An option was chosen: its id (-1 for the catch-all) and the title on it.
  virtual void pulldownViewDidClidked(TqnPulldownView& view, std::int64_t modelId,
                                      const std::string& title) = 0;
  // As the panel starts to show, and once it has finished hiding.
  virtual void pulldownViewIsEndHiddenOrEndShow(TqnPulldownView& view) { (void)view; }
};

// The filter panel that drops down under a list's filter bar: a grid of
// option buttons over a dimmed screen, the catch-all option last. Choosing
// one hides the panel and tells the screen. One panel serves several filters
// in turn (the source type) and remembers the choice of each for its life.
//
// Source types: 0 the subjects, 1 the grades of type 1 and 2, 2 the terms of
// the paper filters (all from the global state), 3 to 7 the composition
// filters. Starts hidden and clips to its frame. Main thread only.
class TqnPulldownView : public ui::View,
                        public ui::CollectionViewDataSource,
                        public ui::CollectionViewDelegate {
  UI_CLASS(TqnPulldownView, View)

 public:
  static constexpr const char* kCellIdentifier = "TqnPulldownViewCell";
  static constexpr const char* kDefaultAllTitle = "全部";
  static constexpr int kDefaultInstanceNum = 4;
  static constexpr int kCellButtonTag = 10086;
  static constexpr std::int64_t kAllItemId = -1;
  static constexpr double kSlideSeconds = 0.3;

  // Where the options come from; unset members take the application's own.
  struct Environment {
    std::function<std::shared_ptr<TqnGlobalData>()> globalData;
  };
  static void setEnvironment(Environment environment);
  // The texts of the composition filter of a type (3 to 7), which the
  // articles part installs; until then those types have only the catch-all.
  using CompositionFilters = std::function<std::vector<std::string>(unsigned type)>;
  static void setCompositionFilters(CompositionFilters filters);

  explicit TqnPulldownView(const ui::Rect& frame = {});

  std::shared_ptr<TqnPulldownViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<TqnPulldownViewDelegate> delegate) { delegate_ = std::move(delegate); }
  // Options per row, 4 unless set; set it before the first source type.
  int instanceNum() const { return instanceNum_; }
  void setInstanceNum(int count) { instanceNum_ = count < 1 ? 1 : count; }
  // The catch-all's text, "全部" unless set; read when the options are built.
  const std::string& allTitle() const { return allTitle_; }
  void setAllTitle(std::string title) { allTitle_ = std::move(title); }

  unsigned sourceType() const { return sourceType_; }
  // Builds the options of the type; a type never shown before selects its catch-all.
  void setSourceType(unsigned type);
  void setupDataSource();
  const std::vector<std::shared_ptr<InfoItemModel>>& dataSource() const { return dataSource_; }
  // The remembered choice (an option's position) per source type.
  const std::map<unsigned, long>& selectedIndexDict() const { return selectedIndexDict_; }

  // Slides the grid down (0.3 s when animated) and tells the delegate at once.
  void show(bool animated);
  // Slides it up, then hides and tells the delegate.
  void hidden(bool animated);
  void hideView() { hidden(true); }

  // The dimmed backdrop; a tap on it hides the panel.
  const std::shared_ptr<ui::View>& bgView() const { return bgView_; }
  // The option grid, made on first use; null before it.
  const std::shared_ptr<ui::CollectionView>& conditionViewIfMade() const { return conditionView_; }
  const std::shared_ptr<ui::CollectionView>& conditionView();
  // s·(r + 1) + r·ch for r rows.
  double getConditionHeight() const;

  // The grid's data source and delegate.
  int collectionViewNumberOfItemsInSection(ui::CollectionView& view, int section) override;
  std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(
      ui::CollectionView& view, const ui::IndexPath& path) override;
  void collectionViewDidSelectItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& path) override;

 protected:
  void didMoveToSuperview() override;

 private:
  std::shared_ptr<TqnGlobalData> globalData() const;
  void placeConditionView();

  std::shared_ptr<ui::View> bgView_;
  std::shared_ptr<ui::CollectionView> conditionView_;
  std::map<unsigned, long> selectedIndexDict_;
  std::vector<std::shared_ptr<InfoItemModel>> dataSource_;
  std::string allTitle_ = kDefaultAllTitle;
  int instanceNum_ = kDefaultInstanceNum;
  unsigned sourceType_ = 0;
  std::weak_ptr<TqnPulldownViewDelegate> delegate_;
  // Counts the shows, so a hide that ends after a new show leaves the panel up.
  std::uint64_t shows_ = 0;
};
