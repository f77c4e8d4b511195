#include "app/views/JXTextView.h"

#include <algorithm>

#include "app/utils/StringExtension.h"
#include "framework/base/QUtf16.h"

JXTextView::JXTextView(const ui::Rect& frame) : TextView(frame) {
  auto label = std::make_shared<ui::Label>();
  label->setTextColor(ui::Color::gray(0.667));
  label->setHidden(true);
  label->setNumberOfLines(0);
  label->setBackgroundColor(ui::Color::clear());
  label->setFont(font());
  insertSubview(label, 0);
  placeholderLabel_ = label;
  auto& center = fnd::NotificationCenter::defaultCenter();
  changes_ = fnd::ObserverRegistration(
      center,
      center.addObserver(ui::kTextViewTextDidChangeNotification, static_cast<const ui::TextView*>(this),
                         [this](const fnd::Notification&) { textDidChange(); }));
}

void JXTextView::setPlaceholder(const std::string& placeholder) {
  placeholder_ = placeholder;
  auto label = placeholderLabel_.lock();
  if (!label) return;
  label->setText(placeholder);
  if (placeholder.empty()) {
    label->setHidden(true);
    return;
  }
  const double inset = kPlaceholderInset;
  const ui::Size bound{std::max(0.0, bounds().width() - 2 * inset),
                       std::max(0.0, bounds().height() - 2 * inset)};
  const ui::Size size = StringExtension::sizeWithFont(placeholder, label->font(), bound);
  label->setFrame({inset, inset, size.width, size.height});
  label->setHidden(false);
}

void JXTextView::setPlaceholderColor(const ui::Color& color) {
  placeholderColor_ = color;
  if (auto label = placeholderLabel_.lock()) label->setTextColor(color);
}

void JXTextView::setFont(const ui::Font& font) {
  TextView::setFont(font);
  if (auto label = placeholderLabel_.lock()) label->setFont(font);
  setPlaceholder(placeholder_);
}

void JXTextView::textDidChange() {
  if (limitNum_ >= 1 && !hasMarkedText()) {
    const auto limit = static_cast<std::size_t>(limitNum_);
    if (qtext::utf16Length(text()) > limit) setText(StringExtension::prefixWithinLength(text(), limit));
  }
  auto label = placeholderLabel_.lock();
  if (!label) return;
  if (!text().empty()) {
    label->setHidden(true);
  } else {
    setPlaceholder(placeholder_);  // shows the label when there is a placeholder
  }
}
