#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace ui {

enum class ButtonType { Custom, System };

// A control with a title, an image and a background image per state.
//
// A value not set for the exact current state (a combined state such as
// selected + highlighted counts as its own) is the normal state's value; a
// colour set for neither is the type's default (white for custom buttons,
// the tint for system ones, which also fade their title while pressed).
//
// The content layout is the platform's: the content rectangle is the bounds
// less contentEdgeInsets; the image and the title sit side by side, image
// first, aligned as a pair by the control's content alignments; each is
// placed within the content rectangle less its own edge insets, so for a
// centred pair insets of (left l, right r) move it by (l - r) / 2. The image
// keeps its size (cut to the space), the title takes its text's size.
// Subclasses may override the four rectangle methods.
class Button : public Control {
  UI_CLASS(Button, Control)

 public:
  // Asked before every highlight change of every button: false drops the
  // change (the application keeps buttons that do not adjust their image
  // from ever looking pressed). Null lets every change through.
  using HighlightPolicy = std::function<bool(const Button& button, bool highlighted)>;
  static void setHighlightPolicy(HighlightPolicy policy);
  static const HighlightPolicy& highlightPolicy();

  // How the renderer treats the image beyond showing it.
  enum class ImageAdjustment { None, Darken, Lighten };

  Button();
  explicit Button(ButtonType type);
  explicit Button(const Rect& frame);
  Button(ButtonType type, const Rect& frame);

  ButtonType buttonType() const { return type_; }

  // Per-state values; nullopt / null clears the state's own value.
  void setTitle(const std::optional<std::string>& title, ControlState state = ControlState::Normal);
  void setTitleColor(const std::optional<Color>& color, ControlState state = ControlState::Normal);
  void setImage(ImagePtr image, ControlState state = ControlState::Normal);
  void setBackgroundImage(ImagePtr image, ControlState state = ControlState::Normal);
  // Shown instead of the plain title when set (for the state, or for normal).
  void setAttributedTitle(const std::optional<AttributedString>& title,
                          ControlState state = ControlState::Normal);

  // The value shown in `state`, with the fallbacks above.
  std::optional<std::string> titleForState(ControlState state) const;
  Color titleColorForState(ControlState state) const;
  ImagePtr imageForState(ControlState state) const;
  ImagePtr backgroundImageForState(ControlState state) const;
  std::optional<AttributedString> attributedTitleForState(ControlState state) const;

  // For the current state: what is shown now. The title is empty when there is none.
  std::string currentTitle() const;
  Color currentTitleColor() const;
  ImagePtr currentImage() const;
  ImagePtr currentBackgroundImage() const;
  std::optional<AttributedString> currentAttributedTitle() const;

  // The views that show the title and the image. Screens set fonts, alignment
  // and content modes on them; their text and images follow the state.
  const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ImageView>& imageView() const { return imageView_; }
  // Shows the current background image over the background rectangle.
  const std::shared_ptr<ImageView>& backgroundImageView() const { return backgroundView_; }

  const EdgeInsets& contentEdgeInsets() const { return contentInsets_; }
  void setContentEdgeInsets(const EdgeInsets& insets);
  const EdgeInsets& imageEdgeInsets() const { return imageInsets_; }
  void setImageEdgeInsets(const EdgeInsets& insets);
  const EdgeInsets& titleEdgeInsets() const { return titleInsets_; }
  void setTitleEdgeInsets(const EdgeInsets& insets);

  // Pressed images are drawn darker, disabled ones lighter, unless turned off
  // or the state has an image of its own.
  bool adjustsImageWhenHighlighted() const { return adjustsWhenHighlighted_; }
  void setAdjustsImageWhenHighlighted(bool adjusts);
  bool adjustsImageWhenDisabled() const { return adjustsWhenDisabled_; }
  void setAdjustsImageWhenDisabled(bool adjusts);
  ImageAdjustment imageAdjustment() const;

  // Goes through the highlight policy.
  void setHighlighted(bool highlighted) override;

  virtual Rect backgroundRectForBounds(const Rect& bounds) const;
  virtual Rect contentRectForBounds(const Rect& bounds) const;
  virtual Rect titleRectForContentRect(const Rect& contentRect) const;
  virtual Rect imageRectForContentRect(const Rect& contentRect) const;

  // Image and title side by side plus the content insets (not the image or title insets).
  Size sizeThatFits(Size size) const override;
  void layoutSubviews() override;

 protected:
  void stateDidChange() override;
  void didMoveToSuperview() override;

 private:
  template <class T>
  struct PerState {
    std::vector<std::pair<ControlState, T>> entries;
    const T* exact(ControlState state) const;
    const T* resolve(ControlState state) const;
    void set(ControlState state, std::optional<T> value);
  };
  struct Placement {
    Rect image;
    Rect title;
  };
  Placement place(const Rect& contentRect) const;
  Size titleSize(Size available) const;
  // Puts the title, image and background views in step with the state.
  void updateContent();
  void contentChanged();

  ButtonType type_ = ButtonType::Custom;
  PerState<std::string> titles_;
  PerState<Color> titleColors_;
  PerState<ImagePtr> images_;
  PerState<ImagePtr> backgroundImages_;
  PerState<AttributedString> attributedTitles_;
  EdgeInsets contentInsets_;
  EdgeInsets imageInsets_;
  EdgeInsets titleInsets_;
  bool adjustsWhenHighlighted_ = true;
  bool adjustsWhenDisabled_ = true;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<ImageView> imageView_;
  std::shared_ptr<ImageView> backgroundView_;
};

}  // namespace ui
