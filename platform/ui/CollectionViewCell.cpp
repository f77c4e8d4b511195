#include "platform/ui/CollectionViewCell.h"

namespace ui {

CollectionViewCell::CollectionViewCell() : contentView_(std::make_shared<View>()) {}

CollectionViewCell::CollectionViewCell(const Rect& frame) : CollectionViewCell() { setFrame(frame); }

// The parts join the cell once a shared_ptr holds it (not while it is built).
void CollectionViewCell::attachParts() const {
  if (Responder::weak_from_this().expired() || contentView_->superview().get() == this) return;
  auto* self = const_cast<CollectionViewCell*>(this);
  std::size_t index = 0;
  for (const auto& v : {backgroundView_, selectedBackgroundView_}) {
    if (v && v->superview().get() == this) ++index;
  }
  self->insertSubview(contentView_, index);
}

void CollectionViewCell::didMoveToSuperview() {
  CollectionReusableView::didMoveToSuperview();
  attachParts();
}

const std::shared_ptr<View>& CollectionViewCell::contentView() const {
  attachParts();
  return contentView_;
}

void CollectionViewCell::setBackgroundView(const std::shared_ptr<View>& view) {
  if (backgroundView_) backgroundView_->removeFromSuperview();
  backgroundView_ = view;
  if (view) insertSubview(view, 0);
  setNeedsLayout();
}

void CollectionViewCell::setSelectedBackgroundView(const std::shared_ptr<View>& view) {
  if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
  selectedBackgroundView_ = view;
  if (view) insertSubview(view, backgroundView_ ? 1 : 0);
  updateSelectedBackground();
  setNeedsLayout();
}

void CollectionViewCell::updateSelectedBackground() {
  if (selectedBackgroundView_) selectedBackgroundView_->setHidden(!(selected_ || highlighted_));
}

void CollectionViewCell::setSelected(bool selected) {
  selected_ = selected;
  updateSelectedBackground();
}

void CollectionViewCell::setHighlighted(bool highlighted) {
  highlighted_ = highlighted;
  updateSelectedBackground();
}

void CollectionViewCell::prepareForReuse() {
  selected_ = highlighted_ = false;
  updateSelectedBackground();
}

void CollectionViewCell::layoutSubviews() {
  attachParts();
  contentView_->setFrame(bounds());
  if (backgroundView_) backgroundView_->setFrame(bounds());
  if (selectedBackgroundView_) selectedBackgroundView_->setFrame(bounds());
}

}  // namespace ui
