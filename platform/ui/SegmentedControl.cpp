#include "platform/ui/SegmentedControl.h"

#include <algorithm>

namespace ui {

SegmentedControl::SegmentedControl(const std::vector<std::string>& titles) {
  for (const auto& title : titles) segments_.push_back({title, nullptr, true});
}

void SegmentedControl::insertSegment(const std::string& title, std::size_t index) {
  index = std::min(index, segments_.size());
  segments_.insert(segments_.begin() + static_cast<std::ptrdiff_t>(index), Segment{title, nullptr, true});
  if (selected_ != kNoSegment && static_cast<std::size_t>(selected_) >= index) ++selected_;
}

void SegmentedControl::insertSegment(ImagePtr image, std::size_t index) {
  insertSegment(std::string(), index);
  segments_[std::min(index, segments_.size() - 1)].image = std::move(image);
}

void SegmentedControl::removeSegment(std::size_t index) {
  if (index >= segments_.size()) return;
  segments_.erase(segments_.begin() + static_cast<std::ptrdiff_t>(index));
  if (selected_ == static_cast<int>(index)) {
    selected_ = kNoSegment;
  } else if (selected_ > static_cast<int>(index)) {
    --selected_;
  }
}

void SegmentedControl::removeAllSegments() {
  segments_.clear();
  selected_ = kNoSegment;
}

void SegmentedControl::setTitle(const std::string& title, std::size_t index) {
  if (index < segments_.size()) segments_[index].title = title;
}

std::string SegmentedControl::titleForSegment(std::size_t index) const {
  return index < segments_.size() ? segments_[index].title : std::string();
}

void SegmentedControl::setImage(ImagePtr image, std::size_t index) {
  if (index < segments_.size()) segments_[index].image = std::move(image);
}

ImagePtr SegmentedControl::imageForSegment(std::size_t index) const {
  return index < segments_.size() ? segments_[index].image : nullptr;
}

void SegmentedControl::setEnabledForSegment(bool enabled, std::size_t index) {
  if (index < segments_.size()) segments_[index].enabled = enabled;
}

bool SegmentedControl::isEnabledForSegment(std::size_t index) const {
  return index < segments_.size() && segments_[index].enabled;
}

void SegmentedControl::setSelectedSegmentIndex(int index) {
  bool valid = index >= 0 && static_cast<std::size_t>(index) < segments_.size();
  selected_ = valid ? index : kNoSegment;
}

Rect SegmentedControl::rectForSegment(std::size_t index) const {
  if (index >= segments_.size()) return {};
  double width = bounds().width() / static_cast<double>(segments_.size());
  return {bounds().x() + width * static_cast<double>(index), bounds().y(), width, bounds().height()};
}

int SegmentedControl::segmentAtPoint(Point point) const {
  for (std::size_t i = 0; i < segments_.size(); ++i) {
    if (rectForSegment(i).contains(point)) return static_cast<int>(i);
  }
  return kNoSegment;
}

int SegmentedControl::enabledSegmentAt(Point point) const {
  int index = segmentAtPoint(point);
  return index != kNoSegment && segments_[static_cast<std::size_t>(index)].enabled ? index : kNoSegment;
}

Color SegmentedControl::titleColor(ControlState state) const {
  if (state == ControlState::Selected) return selectedTitleColor_.value_or(Color::white());
  return normalTitleColor_.value_or(tintColor());
}

void SegmentedControl::setTitleColor(const Color& color, ControlState state) {
  (state == ControlState::Selected ? selectedTitleColor_ : normalTitleColor_) = color;
}

Size SegmentedControl::sizeThatFits(Size size) const { return {size.width, kDefaultHeight}; }

bool SegmentedControl::beginTracking(const Touch& touch, const Event&) {
  highlighted_ = enabledSegmentAt(touch.locationInView(this));
  return true;
}

bool SegmentedControl::continueTracking(const Touch& touch, const Event&) {
  highlighted_ = enabledSegmentAt(touch.locationInView(this));
  return true;
}

void SegmentedControl::endTracking(const Touch& touch, const Event&) {
  highlighted_ = kNoSegment;
  // The segment itself, not the tracking slop, decides.
  int index = enabledSegmentAt(touch.locationInView(this));
  if (index == kNoSegment) return;
  if (momentary_) {
    sendActions(ControlEvent::ValueChanged);
    return;
  }
  if (index == selected_) return;
  selected_ = index;
  sendActions(ControlEvent::ValueChanged);
}

void SegmentedControl::cancelTracking(const Event&) { highlighted_ = kNoSegment; }

}  // namespace ui
