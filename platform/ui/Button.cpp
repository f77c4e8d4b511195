#include "platform/ui/Button.h"

#include <algorithm>

namespace ui {
namespace {

Button::HighlightPolicy& policySlot() {
  static Button::HighlightPolicy policy;
  return policy;
}

constexpr double kTitleFontSize = 15;
constexpr double kSystemPressedTitleAlpha = 0.2;

Size fitted(Size size, Size space) {
  return {std::max(0.0, std::min(size.width, space.width)),
          std::max(0.0, std::min(size.height, space.height))};
}

}  // namespace

void Button::setHighlightPolicy(HighlightPolicy policy) { policySlot() = std::move(policy); }

const Button::HighlightPolicy& Button::highlightPolicy() { return policySlot(); }

template <class T>
const T* Button::PerState<T>::exact(ControlState state) const {
  for (const auto& [s, value] : entries) {
    if (s == state) return &value;
  }
  return nullptr;
}

template <class T>
const T* Button::PerState<T>::resolve(ControlState state) const {
  if (const T* value = exact(state)) return value;
  return exact(ControlState::Normal);
}

template <class T>
void Button::PerState<T>::set(ControlState state, std::optional<T> value) {
  std::erase_if(entries, [state](const auto& entry) { return entry.first == state; });
  if (value) entries.emplace_back(state, std::move(*value));
}

Button::Button() : Button(ButtonType::Custom, Rect{}) {}

Button::Button(ButtonType type) : Button(type, Rect{}) {}

Button::Button(const Rect& frame) : Button(ButtonType::Custom, frame) {}

Button::Button(ButtonType type, const Rect& frame)
    : Control(frame),
      type_(type),
      titleLabel_(std::make_shared<Label>()),
      imageView_(std::make_shared<ImageView>()),
      backgroundView_(std::make_shared<ImageView>()) {
  titleLabel_->setFont(Font::systemFont(kTitleFontSize));
  titleLabel_->setLineBreakMode(LineBreakMode::TruncateMiddle);
  updateContent();
}

void Button::setTitle(const std::optional<std::string>& title, ControlState state) {
  titles_.set(state, title);
  contentChanged();
}

void Button::setTitleColor(const std::optional<Color>& color, ControlState state) {
  titleColors_.set(state, color);
  contentChanged();
}

void Button::setImage(ImagePtr image, ControlState state) {
  images_.set(state, image ? std::optional<ImagePtr>(std::move(image)) : std::nullopt);
  contentChanged();
}

void Button::setBackgroundImage(ImagePtr image, ControlState state) {
  backgroundImages_.set(state, image ? std::optional<ImagePtr>(std::move(image)) : std::nullopt);
  contentChanged();
}

void Button::setAttributedTitle(const std::optional<AttributedString>& title, ControlState state) {
  attributedTitles_.set(state, title);
  contentChanged();
}

std::optional<std::string> Button::titleForState(ControlState state) const {
  if (const auto* title = titles_.resolve(state)) return *title;
  return std::nullopt;
}

Color Button::titleColorForState(ControlState state) const {
  if (const auto* color = titleColors_.resolve(state)) return *color;
  return type_ == ButtonType::System ? tintColor() : Color::white();
}

ImagePtr Button::imageForState(ControlState state) const {
  const auto* image = images_.resolve(state);
  return image ? *image : nullptr;
}

ImagePtr Button::backgroundImageForState(ControlState state) const {
  const auto* image = backgroundImages_.resolve(state);
  return image ? *image : nullptr;
}

std::optional<AttributedString> Button::attributedTitleForState(ControlState state) const {
  if (const auto* title = attributedTitles_.resolve(state)) return *title;
  return std::nullopt;
}

std::string Button::currentTitle() const {
  if (auto attributed = currentAttributedTitle()) return attributed->string();
  return titleForState(state()).value_or("");
}

Color Button::currentTitleColor() const { return titleColorForState(state()); }

ImagePtr Button::currentImage() const { return imageForState(state()); }

ImagePtr Button::currentBackgroundImage() const { return backgroundImageForState(state()); }

std::optional<AttributedString> Button::currentAttributedTitle() const {
  return attributedTitleForState(state());
}

void Button::setContentEdgeInsets(const EdgeInsets& insets) {
  contentInsets_ = insets;
  setNeedsLayout();
}

void Button::setImageEdgeInsets(const EdgeInsets& insets) {
  imageInsets_ = insets;
  setNeedsLayout();
}

void Button::setTitleEdgeInsets(const EdgeInsets& insets) {
  titleInsets_ = insets;
  setNeedsLayout();
}

void Button::setAdjustsImageWhenHighlighted(bool adjusts) { adjustsWhenHighlighted_ = adjusts; }

void Button::setAdjustsImageWhenDisabled(bool adjusts) { adjustsWhenDisabled_ = adjusts; }

Button::ImageAdjustment Button::imageAdjustment() const {
  if (isHighlighted() && adjustsWhenHighlighted_ && !images_.exact(state())) return ImageAdjustment::Darken;
  if (!isEnabled() && adjustsWhenDisabled_ && !images_.exact(state())) return ImageAdjustment::Lighten;
  return ImageAdjustment::None;
}

void Button::setHighlighted(bool highlighted) {
  if (const auto& policy = highlightPolicy(); policy && !policy(*this, highlighted)) return;
  Control::setHighlighted(highlighted);
}

void Button::stateDidChange() { contentChanged(); }

void Button::didMoveToSuperview() {
  Control::didMoveToSuperview();
  updateContent();
}

void Button::contentChanged() {
  updateContent();
  setNeedsLayout();
}

void Button::updateContent() {
  if (auto attributed = currentAttributedTitle()) {
    titleLabel_->setAttributedText(*attributed);
  } else {
    titleLabel_->setText(titleForState(state()).value_or(""));
  }
  Color color = currentTitleColor();
  if (type_ == ButtonType::System && isHighlighted() && !titleColors_.exact(state())) {
    color = color.withAlpha(color.alpha * kSystemPressedTitleAlpha);
  }
  titleLabel_->setTextColor(color);
  imageView_->setImage(currentImage());
  backgroundView_->setImage(currentBackgroundImage());

  bool hasTitle = !titleLabel_->attributedText().empty();
  titleLabel_->setHidden(!hasTitle);
  imageView_->setHidden(!imageView_->image());
  backgroundView_->setHidden(!backgroundView_->image());

  // The parts join the button (at the back, in this order) once it is held
  // by a shared_ptr and they have something to show.
  if (Responder::weak_from_this().expired()) return;
  std::size_t index = 0;
  const std::shared_ptr<View> parts[] = {backgroundView_, imageView_, titleLabel_};
  for (const auto& view : parts) {
    if (view->superview().get() != this && !view->isHidden()) insertSubview(view, index);
    if (view->superview().get() == this) ++index;
  }
}

Rect Button::backgroundRectForBounds(const Rect& bounds) const { return bounds; }

Rect Button::contentRectForBounds(const Rect& bounds) const { return bounds.inset(contentInsets_); }

Size Button::titleSize(Size available) const {
  if (titleLabel_->isHidden()) return {};
  return fitted(titleLabel_->sizeThatFits(available), available);
}

Button::Placement Button::place(const Rect& content) const {
  Rect imageArea = content.inset(imageInsets_);
  Rect titleArea = content.inset(titleInsets_);
  auto image = currentImage();
  Size is = image ? fitted(image->size(), imageArea.size) : Size{};
  Size ts = titleSize({std::max(0.0, titleArea.width() - is.width), titleArea.height()});

  Placement p{{{0, 0}, is}, {{0, 0}, ts}};
  double pair = is.width + ts.width;
  switch (contentHorizontalAlignment()) {
    case ContentHorizontalAlignment::Center: {
      // The image is placed as if the title were cut to what the content
      // rectangle leaves it (as the platform does); a title that reaches
      // past it on its own insets does not push the image away.
      const double imagePair = is.width + std::min(ts.width, std::max(0.0, content.width() - is.width));
      p.image.origin.x = imageArea.midX() - imagePair / 2;
      p.title.origin.x = titleArea.midX() - pair / 2 + is.width;
      break;
    }
    case ContentHorizontalAlignment::Left:
      p.image.origin.x = imageArea.minX();
      p.title.origin.x = titleArea.minX() + is.width;
      break;
    case ContentHorizontalAlignment::Right:
      p.image.origin.x = imageArea.maxX() - pair;
      p.title.origin.x = titleArea.maxX() - ts.width;
      break;
    case ContentHorizontalAlignment::Fill:
      p.image.origin.x = imageArea.minX();
      p.title.origin.x = titleArea.minX() + is.width;
      p.title.size.width = std::max(0.0, titleArea.width() - is.width);
      break;
  }
  auto vertical = [this](Rect& r, const Rect& area) {
    switch (contentVerticalAlignment()) {
      case ContentVerticalAlignment::Center:
        r.origin.y = area.midY() - r.height() / 2;
        break;
      case ContentVerticalAlignment::Top:
        r.origin.y = area.minY();
        break;
      case ContentVerticalAlignment::Bottom:
        r.origin.y = area.maxY() - r.height();
        break;
      case ContentVerticalAlignment::Fill:
        r.origin.y = area.minY();
        r.size.height = area.height();
        break;
    }
  };
  vertical(p.image, imageArea);
  vertical(p.title, titleArea);
  return p;
}

Rect Button::titleRectForContentRect(const Rect& contentRect) const { return place(contentRect).title; }

Rect Button::imageRectForContentRect(const Rect& contentRect) const { return place(contentRect).image; }

Size Button::sizeThatFits(Size) const {
  auto image = currentImage();
  Size is = image ? image->size() : Size{};
  Size ts = titleLabel_->isHidden() ? Size{} : titleLabel_->sizeThatFits({0, 0});
  return {is.width + ts.width + contentInsets_.left + contentInsets_.right,
          std::max(is.height, ts.height) + contentInsets_.top + contentInsets_.bottom};
}

void Button::layoutSubviews() {
  updateContent();
  backgroundView_->setFrame(backgroundRectForBounds(bounds()));
  Rect content = contentRectForBounds(bounds());
  imageView_->setFrame(imageRectForContentRect(content));
  titleLabel_->setFrame(titleRectForContentRect(content));
}

}  // namespace ui
