#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/ScrollView.h"

// Pull-to-refresh header and load-more footer for any scroll view:
//
//   table->setRefreshHeader(RefreshHeader::make([weak] { ... loadNewData ... }));
//   table->setRefreshFooter(RefreshFooter::make(RefreshFooterKind::Auto, [weak] { ... }));
//
// Pulling the header down past its height and letting go begins refreshing:
// the header stays in view (the content inset grows by its height) and the
// callback runs. The list's code ends it with endRefreshing().
namespace ui {

class RefreshComponent : public View {
  UI_CLASS(RefreshComponent, View)

 public:
  enum class State { Idle, Pulling, Refreshing, NoMoreData };
  using Callback = std::function<void()>;
  // How long the inset takes to settle; completions run this long after begin/end.
  static constexpr fnd::Duration kAnimationDuration{250};

  ~RefreshComponent() override;

  State state() const { return state_; }
  bool isRefreshing() const { return state_ == State::Refreshing; }
  // Runs (on the main thread, inside the call that begins refreshing) each time refreshing begins.
  void setRefreshingCallback(Callback callback) { callback_ = std::move(callback); }
  // Begins as if pulled: scrolls the part into view and runs the callback. No-op while refreshing.
  void beginRefreshing(Callback completion = {});
  // Back to idle: the inset shrinks again. No-op unless refreshing.
  void endRefreshing(Callback completion = {});
  std::shared_ptr<ScrollView> scrollView() const { return scrollView_.lock(); }
  // The text shown in `state` (each part has its own defaults).
  void setTitle(const std::string& title, State state);
  std::string title(State state) const;

  void drawContent(Canvas& canvas) const override;

 protected:
  explicit RefreshComponent(double height);

  friend class ScrollView;
  virtual void attach(ScrollView& scrollView);
  virtual void detach();
  virtual void place() = 0;
  virtual void scrollViewDidScroll() {}
  virtual void scrollViewContentSizeDidChange() { place(); }
  virtual void scrollViewDragDidEnd() {}
  virtual void scrollViewDataDidReload() {}
  // Shows the part (inset, offset) on begin, and hides it again on end.
  virtual void showRefreshing(ScrollView& scrollView, bool animated) = 0;
  virtual void hideRefreshing(ScrollView& scrollView) = 0;
  void setState(State state) {
    state_ = state;
    setNeedsDisplay();
  }
  void runCallback();
  static void after(fnd::Duration delay, Callback callback);

  double height_;
  EdgeInsets originalInset_;  // the scroll view's inset without this part

 private:
  std::weak_ptr<ScrollView> scrollView_;
  State state_ = State::Idle;
  Callback callback_;
  std::string titles_[4];
};

class RefreshHeader : public RefreshComponent {
  UI_CLASS(RefreshHeader, RefreshComponent)

 public:
  static constexpr double kHeight = 54;
  RefreshHeader();
  static std::shared_ptr<RefreshHeader> make(Callback callback);

 protected:
  void place() override;
  void scrollViewDidScroll() override;
  void scrollViewDragDidEnd() override;
  void showRefreshing(ScrollView& scrollView, bool animated) override;
  void hideRefreshing(ScrollView& scrollView) override;
};

enum class RefreshFooterKind {
  // Sits just below the last row and begins by itself when scrolled fully into view.
  Auto,
  // Shows only when the list is pulled up past its end; springs back when refreshing ends.
  Back,
};

class RefreshFooter : public RefreshComponent {
  UI_CLASS(RefreshFooter, RefreshComponent)

 public:
  static constexpr double kHeight = 44;
  // What the footer counts to hide itself on an empty list and to notice new rows.
  using DataCountHook = std::function<int(const ScrollView&)>;

  explicit RefreshFooter(RefreshFooterKind kind = RefreshFooterKind::Auto);
  static std::shared_ptr<RefreshFooter> make(RefreshFooterKind kind, Callback callback);

  RefreshFooterKind kind() const { return kind_; }
  // Ends refreshing and stops loading more until resetNoMoreData().
  void endRefreshingWithNoMoreData();
  void noticeNoMoreData();
  void resetNoMoreData();
  // Hidden while the list counts no data (default true).
  bool automaticallyHidden() const { return automaticallyHidden_; }
  void setAutomaticallyHidden(bool hidden);

  // The count used, for every footer: the installed hook, else ownDataCount.
  static int dataCount(const ScrollView& scrollView);
  // Rows of all sections (tables) or items (collections); 0 for other scroll views.
  static int ownDataCount(const ScrollView& scrollView) { return scrollView.dataItemCount(); }
  // Replaces the count (null restores the own one); returns the previous hook.
  static DataCountHook setDataCountHook(DataCountHook hook);

 protected:
  void attach(ScrollView& scrollView) override;
  void detach() override;
  void place() override;
  void scrollViewDidScroll() override;
  void scrollViewDragDidEnd() override;
  void scrollViewDataDidReload() override;
  void scrollViewContentSizeDidChange() override;
  void showRefreshing(ScrollView& scrollView, bool animated) override;
  void hideRefreshing(ScrollView& scrollView) override;

 private:
  bool contentFillsView(const ScrollView& scrollView) const;
  // The offset at which the list's own end is at the bottom of the view.
  double endOffset(const ScrollView& scrollView) const;
  void updateHidden();
  void applyAutoInset(bool on);

  RefreshFooterKind kind_;
  bool automaticallyHidden_ = true;
  bool autoInsetApplied_ = false;
  int countAtBegin_ = 0;
};

}  // namespace ui
