/*
 * Shows an edition's title with a check mark and an arrow, and reports when the user opens or
 * closes it. A tap on the arrow or elsewhere on the header ends in arrowBtnClick(), which turns
 * the arrow, stores isOpen_ and then tells the delegate. The arrow's transform mirrors isOpen_:
 * identity is closed, a half turn is open. Code that changes one must change the other, because a
 * click reads the transform while layout reads the flag.
 */
#include "features/search/version/BookVersionSettingSectionHeader.h"

#include <algorithm>
#include <numbers>

#include "app/utils/Rgb.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"

BookVersionSettingSectionHeader::BookVersionSettingSectionHeader() : BookVersionSettingSectionHeader(headerIndentifier()) {}

BookVersionSettingSectionHeader::BookVersionSettingSectionHeader(std::string reuseIdentifier)
    : TableViewHeaderFooterView(std::move(reuseIdentifier)) {
  build();
}

void BookVersionSettingSectionHeader::build() {
  contentView()->setBackgroundColor(ui::Color::white());
  titleLabel_ = std::make_shared<ui::Label>();
  titleLabel_->setFont(ui::Font::systemFont(15));
  titleLabel_->setTextColor(rgb(116, 116, 116));
  selectedImageView_ = std::make_shared<ui::ImageView>(ui::Image::named("bookversion_selected"));
  selectedImageView_->setHidden(true);
  arrowBtn_ = std::make_shared<ui::Button>(ui::ButtonType::Custom);
  arrowBtn_->setImage(ui::Image::named("bookversion_arrow_down"));
  // The header owns the button, so the button never outlives it.
  arrowBtn_->addTarget([this](ui::Control&) { arrowBtnClick(); }, ui::ControlEvent::TouchUpInside);
  line_ = std::make_shared<ui::View>();
  line_->setBackgroundColor(rgb(247, 247, 247));
  for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{titleLabel_, selectedImageView_, arrowBtn_, line_}) {
    contentView()->addSubview(v);
  }
}

void BookVersionSettingSectionHeader::didMoveToSuperview() {
  ui::TableViewHeaderFooterView::didMoveToSuperview();
  // This also runs when the header is removed, with a null superview, and again on each later
  // attachment; hasTap_ keeps it to a single recogniser.
  if (hasTap_ || !superview()) return;
  // Added once the header is shared (a recogniser holds its view weakly):
  // a tap anywhere on the header is a tap on the arrow.
  hasTap_ = true;
  // The header is taken from the recogniser instead of being captured, so the closure does not
  // keep its own view alive.
  addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([](ui::GestureRecognizer& tap) {
    if (auto header = std::dynamic_pointer_cast<BookVersionSettingSectionHeader>(tap.view())) header->arrowBtnClick();
  }));
}

// A new header is made when the table has none of this type to hand back. A reused one may still
// carry its earlier model, flags and delegate, as nothing here resets them, so the caller should
// set them all.
std::shared_ptr<BookVersionSettingSectionHeader> BookVersionSettingSectionHeader::dequeueReusableHeaderWithTableView(
    ui::TableView& table) {
  if (auto header = std::dynamic_pointer_cast<BookVersionSettingSectionHeader>(
          table.dequeueReusableHeaderFooterView(headerIndentifier()))) {
    return header;
  }
  return std::make_shared<BookVersionSettingSectionHeader>(headerIndentifier());
}

void BookVersionSettingSectionHeader::arrowBtnClick() {
  // An unturned arrow means closed, so this click opens; otherwise it closes.
  const bool open = arrowBtn_->transform().isIdentity();
  arrowBtn_->setTransform(open ? ui::AffineTransform::rotation(std::numbers::pi) : ui::AffineTransform::identity());
  isOpen_ = open;
  // Told last, so a delegate that asks isOpen() gets the new state. With no delegate the arrow
  // still turns.
  if (auto d = delegate()) d->sectionHeaderDidClickArrowBtn(*this, open);
}

void BookVersionSettingSectionHeader::setModel(std::shared_ptr<TqnBookVersion> model) {
  model_ = std::move(model);
  ui::AttributedString title;
  // A null model leaves the string empty, which wipes the title of a reused header.
  if (model_) {
    title.append(model_->hasPressAlias() ? model_->getPressAlias() : "",
                 {.font = ui::Font::systemFont(15), .color = rgb(56, 56, 56)});
    title.append("  ");
    title.append("(" + (model_->hasPressName() ? model_->getPressName() : std::string()) + ")",
                 {.font = ui::Font::systemFont(12), .color = rgb(207, 207, 207)});
  }
  titleLabel_->setAttributedText(title);
  // The check mark sits right after the title, so a new text moves it too.
  setNeedsLayout();
}

void BookVersionSettingSectionHeader::setIsSetting(bool isSetting) {
  isSetting_ = isSetting;
  selectedImageView_->setHidden(!isSetting);
}

// Sets the state without telling the delegate, so a delegate may call it without being called
// back.
void BookVersionSettingSectionHeader::setIsOpen(bool isOpen) {
  isOpen_ = isOpen;
  arrowBtn_->setTransform(isOpen ? ui::AffineTransform::rotation(std::numbers::pi) : ui::AffineTransform::identity());
}

void BookVersionSettingSectionHeader::layoutSubviews() {
  ui::TableViewHeaderFooterView::layoutSubviews();
  const double width = ui::Screen::size().width;
  const double height = kHeaderHeight;
  constexpr double kArrowWidth = 44;
  // A frame is not meaningful on a turned view, so the turn is taken off, the frame set, and the
  // turn put back from isOpen_.
  arrowBtn_->setTransform(ui::AffineTransform::identity());
  arrowBtn_->setFrame({width - kArrowWidth, 0, kArrowWidth, height});
  arrowBtn_->setTransform(isOpen_ ? ui::AffineTransform::rotation(std::numbers::pi) : ui::AffineTransform::identity());
  const ui::Size mark = selectedImageView_->image() ? selectedImageView_->image()->size() : ui::Size{16, 16};
  const ui::Size fitted = titleLabel_->sizeThatFits({width, height});
  // A long title is cut so that the mark and the arrow keep their room. With a width of 320 and a
  // mark of 16, the limit is 320 - 16 - 44 - 16 - 10 - 14 = 220; the mark then runs from 246 to
  // 262, 14 short of the arrow at 276.
  const double titleWidth = std::min(fitted.width, width - 16 - kArrowWidth - mark.width - 10 - 14);
  titleLabel_->setFrame({16, (height - fitted.height) / 2, titleWidth, fitted.height});
  selectedImageView_->setFrame({titleLabel_->frame().maxX() + 10, (height - mark.height) / 2, mark.width, mark.height});
  const double pixel = ui::Screen::pixel();
  line_->setFrame({16, height - pixel, width - 32, pixel});
}
