/*
 * Stacks a picture over a caption and centres the pair as one block. The setters store their
 * value, update the child view concerned and ask for layout; the layout pass then runs
 * updateFrame, which measures both children and sets their frames.
 */
#include "app/views/RVX_NoResultView.h"

#include "app/base/BaseViewController.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"

RVX_NoResultView::RVX_NoResultView(const ui::Rect& frame) : View(frame) {
  setBackgroundColor(ui::Color::hex(0xF7F7F7));
  auto picture = std::make_shared<ui::ImageView>();
  addSubview(picture);
  imageView_ = picture;
  auto caption = std::make_shared<ui::Label>();
  caption->setFont(ui::Font::systemFont(16));
  caption->setTextColor(ui::Color::hex(0x878787));
  caption->setTextAlignment(ui::TextAlignment::Center);
  // Zero means no line limit, so a long text wraps and its full height counts in updateFrame.
  caption->setNumberOfLines(0);
  addSubview(caption);
  label_ = caption;
}

RVX_NoResultView::RVX_NoResultView(const ui::Rect& frame, const std::string& image, const std::string& text,
                                   double padding)
    : RVX_NoResultView(frame) {
  setPadding(padding);
  setImage(image);
  setText(text);
}

std::shared_ptr<RVX_NoResultView> RVX_NoResultView::noResultViewWithFrame(const ui::Rect& frame,
                                                                          const std::string& image,
                                                                          const std::string& text,
                                                                          double padding) {
  return std::make_shared<RVX_NoResultView>(frame, image, text, padding);
}

void RVX_NoResultView::setImage(const std::string& name) {
  image_ = name;
  if (auto picture = imageView_.lock()) picture->setImage(ui::Image::named(name));
  setNeedsLayout();
}

void RVX_NoResultView::setText(const std::string& text) {
  text_ = text;
  if (auto caption = label_.lock()) caption->setText(text);
  setNeedsLayout();
}

void RVX_NoResultView::setPadding(double padding) {
  padding_ = padding;
  setNeedsLayout();
}

void RVX_NoResultView::layoutSubviews() {
  ui::View::layoutSubviews();
  updateFrame();
}

void RVX_NoResultView::updateFrame() {
  auto picture = imageView_.lock();
  auto caption = label_.lock();
  if (!picture || !caption) return;
  const double vw = bounds().width();
  const double vh = bounds().height();
  // A missing picture counts as 0 x 0, which leaves the padding and the text to be centred.
  const ui::Size is = picture->image() ? picture->image()->size() : ui::Size{};
  double lh = 0;
  if (!caption->text().empty()) {
    ui::Rect frame = caption->frame();
    // The width has to be set before sizeToFit, which wraps the text to the current width to find
    // its height.
    frame.size.width = vw;
    caption->setFrame(frame);
    caption->sizeToFit();
    lh = caption->frame().height();
  }
  const double f = vh - is.height - lh - padding_;
  // Half the free space goes above the block. For a view 500 high, a picture of 100, a text of 20
  // and a padding of 10, f is 370, y is 185 and the caption starts at 295.
  double y = f / 2;
  // An exact comparison: a view even slightly taller or shorter is not lifted. In the example
  // above the lift would give y 153.
  if (vh == ui::Screen::size().height - BaseViewController::navigationBarHeight()) y -= kLift;
  picture->setFrame({(vw - is.width) / 2, y, is.width, is.height});
  // Gives the caption the full width again after sizeToFit, so that its centred text lines up with
  // the picture.
  caption->setFrame({0, picture->frame().maxY() + padding_, vw, lh});
}
