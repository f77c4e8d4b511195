#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/View.h"

class RVX_TabView;

class RVX_TabViewDelegate {
 public:
  virtual ~RVX_TabViewDelegate() = default;
  // `index` is the selected tab's tag: its title's index in the data source.
  virtual void tabView(RVX_TabView& tabView, long index) = 0;
};

// A tab of the strip: it never shows a pressed look.
class RVX_TabButton : public ui::Button {
  UI_CLASS(RVX_TabButton, Button)

 public:
  RVX_TabButton() : Button(ui::ButtonType::Custom) {}
  void setHighlighted(bool) override {}
};

// A strip of equally wide text tabs with a red line under the selected one,
// 40 points high. Titles can be left out by show flags; a tab keeps its
// title's index as its tag, and that tag is what the delegate is told. Tabs
// react on touch-down. Main thread only.
class RVX_TabView : public ui::View {
  UI_CLASS(RVX_TabView, View)

 public:
  static constexpr double kViewHeight = 40;
  static constexpr double kLineHeight = 2;
  static constexpr double kSlideSeconds = 0.2;

  static double viewHeight() { return kViewHeight; }

  // White, autoSelected, nothing selected (-1), the red line hidden.
  explicit RVX_TabView(const ui::Rect& frame = {});

  // Select the first shown tab when titles arrive and no index was chosen.
  bool autoSelected() const { return autoSelected_; }
  void setAutoSelected(bool autoSelected) { autoSelected_ = autoSelected; }

  // For each title, whether it gets a tab (at least as many as the titles);
  // none: every title. Rebuilds the tabs when titles are set.
  const std::optional<std::vector<bool>>& showDataSource() const { return showDataSource_; }
  void setShowDataSource(std::optional<std::vector<bool>> flags);

  // Builds one tab per shown title and selects the remembered index (or,
  // with none, the first tab when autoSelected), telling the delegate. An
  // empty list keeps the tabs there are.
  const std::vector<std::string>& dataSource() const { return dataSource_; }
  void setDataSource(const std::vector<std::string>& titles);

  // The tag of the selected tab; -1 when none was ever chosen.
  long selectedIndex() const { return selectedIndex_; }
  // Stores the index; when a shown tab has that tag it becomes the selected
  // tab at once and the delegate is told, also when it was selected already.
  void setSelectedIndex(long index);
  // The tag of the first shown tab, 0 without tabs.
  long firstIndex() const;

  std::shared_ptr<RVX_TabViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<RVX_TabViewDelegate> delegate) { delegate_ = std::move(delegate); }

  std::shared_ptr<ui::Button> selectedBtn() const { return selectedBtn_.lock(); }
  std::shared_ptr<ui::View> redLine() const { return redLine_.lock(); }
  const std::vector<std::shared_ptr<RVX_TabButton>>& buttons() const { return buttons_; }
  const std::vector<std::shared_ptr<ui::View>>& separators() const { return separators_; }

  void removeSubviews();
  void updateSubViewsFrame();
  // A tap on a tab: nothing when it is the selected one.
  void buttonClick(ui::Button& button, bool animated = true);

  void layoutSubviews() override;

 private:
  std::shared_ptr<RVX_TabButton> createButtonItemWithTitle(const std::string& title, int tag);
  std::shared_ptr<ui::View> createSeparatorView();
  // Selects the tab and tells the delegate, whether or not it was selected.
  void select(const std::shared_ptr<RVX_TabButton>& button, bool animated);
  std::shared_ptr<RVX_TabButton> buttonWithTag(long tag) const;
  // b: the width of each tab, the strip less the hairlines between tabs, shared out.
  double tabWidth() const;

  bool autoSelected_ = true;
  std::optional<std::vector<bool>> showDataSource_;
  std::vector<std::string> dataSource_;
  std::weak_ptr<RVX_TabViewDelegate> delegate_;
  long selectedIndex_ = -1;
  std::weak_ptr<RVX_TabButton> selectedBtn_;
  std::weak_ptr<ui::View> redLine_;
  std::vector<std::shared_ptr<RVX_TabButton>> buttons_;
  std::vector<std::shared_ptr<ui::View>> separators_;
};
