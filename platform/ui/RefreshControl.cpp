/*
 * Drives the header and footer of a scroll view through the states Idle, Pulling, Refreshing and
 * NoMoreData. Drag and scroll callbacks compare the content offset with a threshold and end in
 * beginRefreshing(), which makes room through showRefreshing() and then runs the callback;
 * endRefreshing() undoes that through hideRefreshing(). Both subclasses rely on originalInset_,
 * the inset without the part's own room, to compute thresholds and to restore the scroll view.
 * attach() has to come first, since without a scroll view these steps do nothing.
 */
#include "platform/ui/RefreshControl.h"

#include <algorithm>

#include "platform/foundation/MainQueue.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Font.h"
#include "platform/ui/TextMeasurer.h"

namespace ui {

namespace {

// One hook serves all footers; it is returned by reference so that setDataCountHook() can swap it
// in place.
RefreshFooter::DataCountHook& countHook() {
  static RefreshFooter::DataCountHook hook;
  return hook;
}

// The enum's order is the index into titles_, so a new state also needs a larger array.
std::size_t index(RefreshComponent::State s) { return static_cast<std::size_t>(s); }

}  // namespace

// Component.

RefreshComponent::RefreshComponent(double height) : height_(height) {}

RefreshComponent::~RefreshComponent() = default;

void RefreshComponent::after(fnd::Duration delay, Callback callback) {
  if (callback) fnd::MainQueue::main()->postAfter(delay, std::move(callback));
}

// Both objects must already be owned by a shared_ptr, or shared_from_this() throws. scrollView_ is
// set before place(), which reads it.
void RefreshComponent::attach(ScrollView& scrollView) {
  scrollView_ = std::static_pointer_cast<ScrollView>(scrollView.shared_from_this());
  originalInset_ = scrollView.contentInset();
  scrollView.addSubview(shared_from_this());
  place();
}

// The inset is given back while scrollView_ can still be locked; after the reset there would be
// nothing to restore it on.
void RefreshComponent::detach() {
  if (auto sv = scrollView(); sv && isRefreshing()) hideRefreshing(*sv);
  removeFromSuperview();
  scrollView_.reset();
}

void RefreshComponent::beginRefreshing(Callback completion) {
  auto sv = scrollView();
  if (!sv || isRefreshing() || state_ == State::NoMoreData) return;
  // Set before the inset changes, so that a scroll callback arriving meanwhile returns early and
  // leaves originalInset_ alone.
  state_ = State::Refreshing;
  showRefreshing(*sv, !sv->isDragging() && !sv->isDecelerating());
  runCallback();
  after(kAnimationDuration, std::move(completion));
}

void RefreshComponent::endRefreshing(Callback completion) {
  // Outside a refresh the completion is dropped too, not just the inset change.
  if (!isRefreshing()) return;
  state_ = State::Idle;
  if (auto sv = scrollView()) hideRefreshing(*sv);
  after(kAnimationDuration, std::move(completion));
}

void RefreshComponent::runCallback() {
  // A copy: the callback may replace itself or drop this part.
  auto keep = shared_from_this();
  if (auto callback = callback_) callback();
}

void RefreshComponent::setTitle(const std::string& title, State state) {
  titles_[index(state)] = title;
  setNeedsDisplay();
}

std::string RefreshComponent::title(State state) const { return titles_[index(state)]; }

void RefreshComponent::drawContent(Canvas& canvas) const {
  const std::string& text = titles_[index(state_)];
  if (text.empty()) return;
  Font font = Font::systemFont(13);
  Size size = measureText(text, font);
  canvas.drawText(text, {(bounds().width() - size.width) / 2, (bounds().height() - size.height) / 2}, font,
                  Color::gray(0.4));
}

// Header.

RefreshHeader::RefreshHeader() : RefreshComponent(kHeight) {
  setTitle("下拉刷新", State::Idle);
  setTitle("松开立即刷新", State::Pulling);
  setTitle("正在刷新…", State::Refreshing);
}

std::shared_ptr<RefreshHeader> RefreshHeader::make(Callback callback) {
  auto header = std::make_shared<RefreshHeader>();
  header->setRefreshingCallback(std::move(callback));
  return header;
}

void RefreshHeader::place() {
  // The negative y puts the header directly above the content's origin, so it only shows when the
  // list is pulled down.
  if (auto sv = scrollView()) setFrame({0, -height_, sv->bounds().width(), height_});
}

void RefreshHeader::scrollViewDidScroll() {
  auto sv = scrollView();
  if (!sv || isRefreshing()) return;
  // Screens may change the inset between refreshes; the latest one counts.
  originalInset_ = sv->contentInset();
  // With a top inset of 64 the limit is -64 - 54 = -118: an offset of -119 means Pulling, and -118
  // goes back to Idle.
  double pulledPast = -originalInset_.top - height_;
  // Once the finger is off, the state stays as it was, so the bounce back cannot turn Pulling into
  // Idle.
  if (!sv->isDragging()) return;
  double y = sv->contentOffset().y;
  if (state() == State::Idle && y < pulledPast) setState(State::Pulling);
  if (state() == State::Pulling && y >= pulledPast) setState(State::Idle);
}

void RefreshHeader::scrollViewDragDidEnd() {
  if (state() == State::Pulling) beginRefreshing();
}

void RefreshHeader::showRefreshing(ScrollView& sv, bool animated) {
  // Read afresh because beginRefreshing() may be called from code with no scroll since the inset
  // last changed.
  originalInset_ = sv.contentInset();
  EdgeInsets inset = originalInset_;
  inset.top += height_;
  sv.setContentInset(inset);
  // From a release the bounce back settles on the new inset by itself.
  if (animated) sv.setContentOffset({sv.contentOffset().x, -inset.top}, true);
}

void RefreshHeader::hideRefreshing(ScrollView& sv) {
  EdgeInsets inset = sv.contentInset();
  // Only the top edge is restored, so changes made to the other edges during the refresh survive.
  inset.top = originalInset_.top;
  sv.setContentInset(inset);
  // A list resting at -118 moves to -64 when the top inset is 64; one scrolled further down keeps
  // its place.
  if (!sv.isDragging() && sv.contentOffset().y < -inset.top) {
    sv.stopScrolling();
    sv.setContentOffset({sv.contentOffset().x, -inset.top});
  }
}

// Footer.

RefreshFooter::RefreshFooter(RefreshFooterKind kind) : RefreshComponent(kHeight), kind_(kind) {
  setTitle(kind == RefreshFooterKind::Auto ? "点击或上拉加载更多" : "上拉加载更多", State::Idle);
  setTitle("松开立即加载", State::Pulling);
  setTitle("正在加载…", State::Refreshing);
  setTitle("没有更多数据了", State::NoMoreData);
}

std::shared_ptr<RefreshFooter> RefreshFooter::make(RefreshFooterKind kind, Callback callback) {
  auto footer = std::make_shared<RefreshFooter>(kind);
  footer->setRefreshingCallback(std::move(callback));
  return footer;
}

int RefreshFooter::dataCount(const ScrollView& scrollView) {
  const auto& hook = countHook();
  return hook ? hook(scrollView) : ownDataCount(scrollView);
}

// Returning the old hook lets a caller put it back later. Footers already attached pick up the new
// count at their next updateHidden().
RefreshFooter::DataCountHook RefreshFooter::setDataCountHook(DataCountHook hook) {
  auto previous = std::move(countHook());
  countHook() = std::move(hook);
  return previous;
}

void RefreshFooter::attach(ScrollView& scrollView) {
  // The base goes first: it sets the scroll view that updateHidden() needs, and records
  // originalInset_ before the auto kind adds its room.
  RefreshComponent::attach(scrollView);
  updateHidden();
}

void RefreshFooter::detach() {
  // Must precede the base call, which drops the scroll view that applyAutoInset() works on.
  applyAutoInset(false);
  RefreshComponent::detach();
}

bool RefreshFooter::contentFillsView(const ScrollView& sv) const {
  return sv.contentSize().height + originalInset_.top + originalInset_.bottom > sv.bounds().height();
}

double RefreshFooter::endOffset(const ScrollView& sv) const {
  // A short list rests at its top, so its end offset is that same resting offset. Otherwise
  // content of 1000 in a view of 600 with no insets gives 400.
  if (!contentFillsView(sv)) return -originalInset_.top;
  return sv.contentSize().height + originalInset_.bottom - sv.bounds().height();
}

void RefreshFooter::place() {
  auto sv = scrollView();
  if (!sv) return;
  double y = sv->contentSize().height;
  // With content 200, view 600 and a top inset of 64, y is 536, which is exactly the bottom edge
  // of the view when the list rests at -64.
  if (kind_ == RefreshFooterKind::Back) {
    // Just below the visible area when the list is shorter than the view.
    y = std::max(y, sv->bounds().height() - originalInset_.top - originalInset_.bottom);
  }
  setFrame({0, y, sv->bounds().width(), height_});
}

void RefreshFooter::applyAutoInset(bool on) {
  auto sv = scrollView();
  // The flag keeps the room from being added or removed twice. Working by difference preserves
  // bottom inset changes made elsewhere.
  if (!sv || on == autoInsetApplied_) return;
  autoInsetApplied_ = on;
  EdgeInsets inset = sv->contentInset();
  inset.bottom += on ? height_ : -height_;
  sv->setContentInset(inset);
}

void RefreshFooter::updateHidden() {
  auto sv = scrollView();
  if (!sv) return;
  if (automaticallyHidden_) setHidden(dataCount(*sv) == 0);
  // The auto kind keeps room for itself below the rows while shown.
  if (kind_ == RefreshFooterKind::Auto) applyAutoInset(!isHidden());
}

void RefreshFooter::setAutomaticallyHidden(bool hidden) {
  automaticallyHidden_ = hidden;
  // updateHidden() no longer touches visibility once the option is off, so a footer hidden for an
  // empty list is shown here.
  if (!hidden) setHidden(false);
  updateHidden();
}

void RefreshFooter::scrollViewDataDidReload() {
  updateHidden();
  place();
}

void RefreshFooter::scrollViewContentSizeDidChange() { place(); }

void RefreshFooter::scrollViewDidScroll() {
  auto sv = scrollView();
  if (!sv || isHidden() || isRefreshing() || state() == State::NoMoreData) return;
  if (state() == State::Idle) {
    originalInset_ = sv->contentInset();
    // The inset just read includes the footer's own 44 while the auto room is applied; leaving it
    // in would push endOffset() too far down.
    if (autoInsetApplied_) originalInset_.bottom -= height_;
  }
  double y = sv->contentOffset().y;
  if (kind_ == RefreshFooterKind::Auto) {
    // Begins once the user brings the whole footer into view.
    if (!contentFillsView(*sv) || !(sv->isDragging() || sv->isDecelerating())) return;
    // With content 1000, view 600 and no original insets, loading starts at 400 + 44 = 444.
    // Offsets set by code do not trigger it, since the list must be dragging or decelerating.
    if (y >= endOffset(*sv) + height_) beginRefreshing();
    return;
  }
  if (!sv->isDragging()) return;
  double pulled = endOffset(*sv) + height_;
  if (state() == State::Idle && y > pulled) setState(State::Pulling);
  if (state() == State::Pulling && y <= pulled) setState(State::Idle);
}

void RefreshFooter::scrollViewDragDidEnd() {
  auto sv = scrollView();
  if (!sv || isHidden() || isRefreshing() || state() == State::NoMoreData) return;
  if (kind_ == RefreshFooterKind::Back) {
    if (state() == State::Pulling) beginRefreshing();
    return;
  }
  // A short list: pulling it up at all asks for more.
  if (!contentFillsView(*sv) && sv->contentOffset().y > -originalInset_.top) beginRefreshing();
}

void RefreshFooter::showRefreshing(ScrollView& sv, bool animated) {
  // Counted before the callback runs, so rows it adds at once are seen as growth by
  // hideRefreshing().
  countAtBegin_ = dataCount(sv);
  if (kind_ == RefreshFooterKind::Auto) return;  // already in view below the rows
  EdgeInsets inset = originalInset_;
  // The gap fills the space below a short list. With content 200, view 600 and a top inset of 64
  // it is 336, so the bottom inset grows by 380 and ends at 580, the lower edge of a footer placed
  // at 536.
  double gap = std::max(
      0.0, sv.bounds().height() - originalInset_.top - originalInset_.bottom - sv.contentSize().height);
  inset.bottom += height_ + gap;
  sv.setContentInset(inset);
  if (animated) sv.setContentOffset({sv.contentOffset().x, sv.maximumContentOffset().y}, true);
}

void RefreshFooter::hideRefreshing(ScrollView& sv) {
  // The auto kind added no inset for the refresh, so there is none to take back.
  if (kind_ == RefreshFooterKind::Auto) return;
  EdgeInsets inset = sv.contentInset();
  inset.bottom = originalInset_.bottom;
  sv.setContentInset(inset);
  // New rows take the footer's place; without them the list springs back.
  bool grew = dataCount(sv) > countAtBegin_;
  if (!grew && !sv.isDragging() && sv.contentOffset().y > sv.maximumContentOffset().y) {
    sv.stopScrolling();
    sv.setContentOffset({sv.contentOffset().x, sv.maximumContentOffset().y});
  }
  place();
}

void RefreshFooter::endRefreshingWithNoMoreData() {
  endRefreshing();
  noticeNoMoreData();
}

void RefreshFooter::noticeNoMoreData() {
  // Ending comes before the state change because endRefreshing() does nothing once the state is
  // NoMoreData, and the added inset would stay.
  if (isRefreshing()) endRefreshing();
  setState(State::NoMoreData);
}

void RefreshFooter::resetNoMoreData() {
  // The check keeps a reset from cutting short a running refresh or a pull.
  if (state() == State::NoMoreData) setState(State::Idle);
}

}  // namespace ui
