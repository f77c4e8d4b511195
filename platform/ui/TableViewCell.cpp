/*
 * Builds a table row, and a section header or footer, around a content view that fills it, less
 * some space when a row has an accessory. The content view exists from construction but joins its
 * parent later through attachParts(), which contentView(), layoutSubviews() and
 * didMoveToSuperview() call. Labels and the image view are made on first request and go into the
 * content view. Setters store state and ask for layout or drawing; layoutSubviews() then derives
 * the frames from the bounds, and the cell's drawContent() paints the selection fill, accessory
 * marks and separator straight onto the canvas.
 */
#include "platform/ui/TableViewCell.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/Font.h"
#include "platform/ui/Screen.h"

namespace ui {

namespace {

constexpr double kMargin = 15;
// Taken off the content width whenever there is an accessory, whatever its real size. After the
// right margin of 15 it leaves 18 for the accessory itself.
constexpr double kAccessoryWidth = 33;
const Color kSelectedGray = Color::hex(0xD9D9D9);

}  // namespace

TableViewCell::TableViewCell() : contentView_(std::make_shared<View>()) {
  setBackgroundColor(Color::white());
}

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier) : TableViewCell() {
  style_ = style;
  reuseIdentifier_ = std::move(reuseIdentifier);
}

// The content view joins the cell once a shared_ptr holds the cell (not
// possible while it is being built).
void TableViewCell::attachParts() const {
  // The const getters and layout both come through here, so the cast lets a const cell complete
  // its own view tree.
  auto* self = const_cast<TableViewCell*>(this);
  // The first test holds during construction; the second makes repeated calls harmless and leaves
  // the order of subviews alone.
  if (Responder::weak_from_this().expired() || contentView_->superview().get() == this) return;
  // An attached background view sits at index 0, so the content view goes in at 1 to stay above
  // it.
  std::size_t index = backgroundView_ && backgroundView_->superview().get() == this ? 1 : 0;
  self->insertSubview(contentView_, index);
}

void TableViewCell::didMoveToSuperview() {
  View::didMoveToSuperview();
  attachParts();
}

const std::shared_ptr<View>& TableViewCell::contentView() const {
  attachParts();
  return contentView_;
}

// The label is added to contentView_ directly, not through contentView(), so a subclass
// constructor can ask for it before the cell is attached. It has no frame until the layout
// requested here runs.
const std::shared_ptr<Label>& TableViewCell::textLabel() const {
  if (!textLabel_) {
    textLabel_ = std::make_shared<Label>();
    textLabel_->setFont(Font::systemFont(style_ == TableViewCellStyle::Subtitle ? 17 : 17));
    contentView_->addSubview(textLabel_);
    const_cast<TableViewCell*>(this)->setNeedsLayout();
  }
  return textLabel_;
}

const std::shared_ptr<Label>& TableViewCell::detailTextLabel() const {
  if (!detailTextLabel_) {
    detailTextLabel_ = std::make_shared<Label>();
    detailTextLabel_->setFont(Font::systemFont(style_ == TableViewCellStyle::Subtitle ? 12 : 17));
    detailTextLabel_->setTextColor(Color::gray(0.5));
    // Value1 and Value2 share the same frames; this alignment is what pushes the Value1 detail to
    // the right edge.
    if (style_ == TableViewCellStyle::Value1) detailTextLabel_->setTextAlignment(TextAlignment::Right);
    contentView_->addSubview(detailTextLabel_);
    const_cast<TableViewCell*>(this)->setNeedsLayout();
  }
  return detailTextLabel_;
}

const std::shared_ptr<ImageView>& TableViewCell::imageView() const {
  if (!imageView_) {
    imageView_ = std::make_shared<ImageView>();
    contentView_->addSubview(imageView_);
    const_cast<TableViewCell*>(this)->setNeedsLayout();
  }
  return imageView_;
}

void TableViewCell::setAccessoryType(TableViewCellAccessoryType type) {
  setNeedsDisplay();
  accessoryType_ = type;
  setNeedsLayout();
}

void TableViewCell::setAccessoryView(const std::shared_ptr<View>& view) {
  // The old view leaves before the new one joins, so passing the same view again ends with it
  // attached.
  if (accessoryView_) accessoryView_->removeFromSuperview();
  accessoryView_ = view;
  if (view) addSubview(view);
  setNeedsLayout();
}

void TableViewCell::setBackgroundView(const std::shared_ptr<View>& view) {
  if (backgroundView_) backgroundView_->removeFromSuperview();
  backgroundView_ = view;
  if (view) insertSubview(view, 0);
  setNeedsLayout();
}

void TableViewCell::setSelectedBackgroundView(const std::shared_ptr<View>& view) {
  if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
  selectedBackgroundView_ = view;
  if (view) {
    // The cell may already be selected or highlighted when the view arrives, so its visibility is
    // worked out now.
    view->setHidden(!(selected_ || highlighted_));
    // Above the plain background, so that it covers it, and below an attached content view.
    insertSubview(view, backgroundView_ ? 1 : 0);
  }
  setNeedsLayout();
}

// The unnamed animation flag is ignored and the change shows at once. The redraw is for the gray
// fill used when there is no selected background view.
void TableViewCell::setSelected(bool selected, bool) {
  setNeedsDisplay();
  selected_ = selected;
  if (selectedBackgroundView_) selectedBackgroundView_->setHidden(!(selected_ || highlighted_));
}

void TableViewCell::setHighlighted(bool highlighted, bool) {
  setNeedsDisplay();
  highlighted_ = highlighted;
  if (selectedBackgroundView_) selectedBackgroundView_->setHidden(!(selected_ || highlighted_));
}

void TableViewCell::setEditing(bool editing, bool) {
  setNeedsDisplay();
  editing_ = editing;
  setNeedsLayout();
}

void TableViewCell::prepareForReuse() {
  // The fields are written directly, so overridden setters do not run. Text, image and accessory
  // stay as they were, and whoever fills the cell next must overwrite them.
  selected_ = highlighted_ = false;
  if (selectedBackgroundView_) selectedBackgroundView_->setHidden(true);
}

void TableViewCell::layoutSubviews() {
  attachParts();
  Rect b = bounds();
  bool hasAccessory = accessoryView_ || accessoryType_ != TableViewCellAccessoryType::None;
  // A cell 320 wide with an accessory gets a content view 287 wide.
  double contentWidth = b.width() - (hasAccessory ? kAccessoryWidth : 0);
  contentView_->setFrame({0, 0, contentWidth, b.height()});
  if (backgroundView_) backgroundView_->setFrame(b);
  if (selectedBackgroundView_) selectedBackgroundView_->setFrame(b);
  if (accessoryView_) {
    Size s = accessoryView_->frame().size;
    // The view keeps its own size: at 20 by 20 in a 320 by 44 cell it lands at x 285, y 12.
    accessoryView_->setFrame({b.width() - kMargin - s.width, (b.height() - s.height) / 2, s.width, s.height});
  }

  double x = kMargin;
  if (imageView_ && imageView_->image()) {
    Size s = imageView_->sizeThatFits({});
    imageView_->setFrame({kMargin, (b.height() - s.height) / 2, s.width, s.height});
    // An image 30 wide moves the text start from 15 to 60. An image view without an image takes no
    // space.
    x += s.width + kMargin;
  }
  // Labels live in the content view, so the width is measured from it: 287 - 60 - 15 = 212.
  double w = contentWidth - x - kMargin;
  if (!textLabel_) return;
  if (style_ == TableViewCellStyle::Subtitle && detailTextLabel_) {
    // The two lines meet at mid-height: in a cell 44 high the title spans 1 to 22 and the detail
    // 22 to 38.
    textLabel_->setFrame({x, b.height() / 2 - 21, w, 21});
    detailTextLabel_->setFrame({x, b.height() / 2, w, 16});
  } else if ((style_ == TableViewCellStyle::Value1 || style_ == TableViewCellStyle::Value2) &&
             detailTextLabel_) {
    textLabel_->setFrame({x, 0, w / 2, b.height()});
    detailTextLabel_->setFrame({x + w / 2, 0, w / 2, b.height()});
  } else {
    textLabel_->setFrame({x, 0, w, b.height()});
  }
}

void TableViewCell::drawContent(Canvas& canvas) const {
  Rect b = bounds();
  // A custom selected background replaces this fill, and selection style None turns it off.
  if ((selected_ || highlighted_) && selectionStyle_ != TableViewCellSelectionStyle::None &&
      !selectedBackgroundView_) {
    canvas.fillRect(b, kSelectedGray);
  }
  if (accessoryType_ == TableViewCellAccessoryType::DisclosureIndicator) {
    // In a 320 by 44 cell cx is 301, so the chevron runs from (297, 15) to its tip at (304, 22)
    // and back to (297, 29).
    double cx = b.width() - kMargin - 4, cy = b.height() / 2;
    canvas.strokePolyline({{cx - 4, cy - 7}, {cx + 3, cy}, {cx - 4, cy + 7}}, Color::gray(0.75), 2);
  } else if (accessoryType_ == TableViewCellAccessoryType::Checkmark) {
    double cx = b.width() - kMargin - 8, cy = b.height() / 2;
    canvas.strokePolyline({{cx - 6, cy}, {cx - 1, cy + 5}, {cx + 7, cy - 6}}, Color::hex(0x007AFF), 2);
  }
  if (separatorShown_) {
    // One device pixel: a third of a point at scale 3, flush with the bottom edge.
    double line = 1 / Screen::scale();
    canvas.fillRect({separatorInset_.left, b.height() - line,
                     b.width() - separatorInset_.left - separatorInset_.right, line},
                    separatorColor_);
  }
}

// Header-footer views.

TableViewHeaderFooterView::TableViewHeaderFooterView() : contentView_(std::make_shared<View>()) {}

TableViewHeaderFooterView::TableViewHeaderFooterView(std::string reuseIdentifier)
    : TableViewHeaderFooterView() {
  reuseIdentifier_ = std::move(reuseIdentifier);
}

void TableViewHeaderFooterView::attachParts() const {
  // Same guard as in the cell, but with no background view to stay above, so the content view goes
  // to the very bottom.
  if (Responder::weak_from_this().expired() || contentView_->superview().get() == this) return;
  const_cast<TableViewHeaderFooterView*>(this)->insertSubview(contentView_, 0);
}

void TableViewHeaderFooterView::didMoveToSuperview() {
  View::didMoveToSuperview();
  attachParts();
}

const std::shared_ptr<View>& TableViewHeaderFooterView::contentView() const {
  attachParts();
  return contentView_;
}

const std::shared_ptr<Label>& TableViewHeaderFooterView::textLabel() const {
  if (!textLabel_) {
    textLabel_ = std::make_shared<Label>();
    textLabel_->setFont(Font::systemFont(14));
    textLabel_->setTextColor(Color::gray(0.43));
    contentView_->addSubview(textLabel_);
  }
  return textLabel_;
}

void TableViewHeaderFooterView::layoutSubviews() {
  attachParts();
  contentView_->setFrame(bounds());
  if (textLabel_) textLabel_->setFrame({kMargin, 0, bounds().width() - 2 * kMargin, bounds().height()});
}

}  // namespace ui
