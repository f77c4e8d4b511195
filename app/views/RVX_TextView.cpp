/*
 * Keeps a placeholder label and a length limit in step with a text view's content. Typing arrives
 * through the change notification, which refreshes the placeholder and then cuts text that is too
 * long; the text observer refreshes the placeholder too, so text set from code is covered. The
 * insets and the font set on the view also drive the label, which layoutSubviews places.
 */
#include "app/views/RVX_TextView.h"

#include "app/utils/StringExtension.h"
#include "framework/base/QUtf16.h"

RVX_TextView::RVX_TextView(const ui::Rect& frame) : TextView(frame) {
  auto label = std::make_shared<ui::Label>();
  label->setNumberOfLines(0);
  addSubview(label);
  placeHolderLabel_ = label;
  auto& center = fnd::NotificationCenter::defaultCenter();
  // Only this view's changes; the registration goes with the view.
  changes_ = fnd::ObserverRegistration(
      center,
      center.addObserver(ui::kTextViewTextDidChangeNotification, static_cast<const ui::TextView*>(this),
                         [this](const fnd::Notification& note) { textViewDidChange(note); }));
  textObserver_ = addTextObserver([this](const std::string&) { updatePlaceholder(); });
}

// The observer captures this, so it goes before the members it reads are destroyed.
RVX_TextView::~RVX_TextView() { removeTextObserver(textObserver_); }

void RVX_TextView::updatePlaceholder() {
  if (auto label = placeHolderLabel_.lock()) label->setHidden(StringExtension::isNotEmpty(text()));
}

void RVX_TextView::setText(const std::string& text) {
  if (auto label = placeHolderLabel_.lock()) label->setHidden(true);
  TextView::setText(text);
}

ui::EdgeInsets RVX_TextView::containerInsetOrgnial() {
  // All-zero insets count as not set: the value is then derived from the platform's, so a left
  // inset of 5 with edgeDiff 3 is kept as 8.
  if (containerInsetOrgnial_ == ui::EdgeInsets{}) {
    ui::EdgeInsets platform = textContainerInset();
    platform.left += edgeDiff_;
    platform.right += edgeDiff_;
    containerInsetOrgnial_ = platform;
  }
  return containerInsetOrgnial_;
}

void RVX_TextView::setTextContainerInset(const ui::EdgeInsets& insets) {
  containerInsetOrgnial_ = insets;
  TextView::setTextContainerInset(
      {insets.top, insets.left - edgeDiff_, insets.bottom, insets.right - edgeDiff_});
  setNeedsLayout();
}

void RVX_TextView::setFont(const ui::Font& font) {
  TextView::setFont(font);
  if (auto label = placeHolderLabel_.lock()) label->setFont(font);
  setNeedsLayout();
}

void RVX_TextView::layoutSubviews() {
  ui::TextView::layoutSubviews();
  auto label = placeHolderLabel_.lock();
  if (!label) return;
  const ui::EdgeInsets inset = containerInsetOrgnial();
  const double width = bounds().width() - inset.left - inset.right;
  label->setFrame({inset.left, inset.top, width, 0});
  label->sizeToFit();
  ui::Rect fitted = label->frame();
  // sizeToFit is wanted for the height only; the full width goes back in case it narrowed the
  // label.
  fitted.size.width = width;
  label->setFrame(fitted);
}

void RVX_TextView::textViewDidChange(const fnd::Notification&) {
  updatePlaceholder();
  if (limitNum_ <= 0 || hasMarkedText()) return;
  const auto limit = static_cast<std::size_t>(limitNum_);
  // Counted in UTF-16 units, so a character outside the basic plane takes two.
  if (qtext::utf16Length(text()) > limit) setText(StringExtension::prefixWithinLength(text(), limit));
}
