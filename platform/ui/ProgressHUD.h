#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/MainQueue.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace ui {

// Same values as the platform facility's.
enum class ProgressHUDMode { Indeterminate = 0, CustomView = 4, Text = 5 };
enum class ProgressHUDAnimation { Fade = 0, Zoom = 1, ZoomOut = 1, ZoomIn = 2 };

// A dark rounded box in the middle of a view: a spinner with an optional
// text, a text alone, or a custom view (a picture) with a text. It covers
// its view's bounds and takes the touches there while it shows. Shown and
// hidden animated or at once; a delayed hide runs on the main queue's clock
// and is replaced by a later show or hide.
class ProgressHUD : public View {
  UI_CLASS(ProgressHUD, View)

 public:
  static constexpr double kDefaultMargin = 20;
  // Between the indicator and the text.
  static constexpr double kPadding = 4;
  static constexpr double kAnimationDuration = 0.3;
  static constexpr double kSpinnerSize = 37;

  // Fills `view`'s bounds; not yet added.
  explicit ProgressHUD(const View& view);
  explicit ProgressHUD(const Rect& frame);
  ~ProgressHUD() override;

  // Adds a new HUD to `view` (the key window when null) and shows it. With no
  // view and no key window the HUD is made but shown nowhere.
  static std::shared_ptr<ProgressHUD> showHUDAddedTo(std::shared_ptr<View> view, bool animated);
  // The top-most HUD of `view` (the key window when null) that is not on its
  // way out, or null.
  static std::shared_ptr<ProgressHUD> HUDForView(std::shared_ptr<View> view);
  static std::vector<std::shared_ptr<ProgressHUD>> allHUDsForView(std::shared_ptr<View> view);
  // Hides HUDForView; false when there is none.
  static bool hideHUDForView(std::shared_ptr<View> view, bool animated);

  ProgressHUDMode mode() const { return mode_; }
  void setMode(ProgressHUDMode mode);
  ProgressHUDAnimation animationType() const { return animationType_; }
  void setAnimationType(ProgressHUDAnimation type) { animationType_ = type; }
  const std::shared_ptr<View>& customView() const { return customView_; }
  void setCustomView(std::shared_ptr<View> view);

  const std::string& labelText() const { return label_->text(); }
  void setLabelText(const std::string& text);
  const Font& labelFont() const { return label_->font(); }
  void setLabelFont(const Font& font);
  const Color& labelColor() const { return label_->textColor(); }
  void setLabelColor(const Color& color) {
    label_->setTextColor(color);
    setNeedsDisplay();
  }
  // The label, for reading what is shown.
  const std::shared_ptr<Label>& label() const { return label_; }

  // Space between the box's edge and what it holds.
  double margin() const { return margin_; }
  void setMargin(double margin);
  // Moves the box from the middle of the bounds (negative: up); the box stays inside.
  double xOffset() const { return xOffset_; }
  void setXOffset(double offset);
  double yOffset() const { return yOffset_; }
  void setYOffset(double offset);
  double boxCornerRadius() const { return boxCornerRadius_; }
  void setBoxCornerRadius(double radius) {
    boxCornerRadius_ = radius;
    setNeedsDisplay();
  }
  // The box's colour.
  const Color& color() const { return color_; }
  void setColor(const Color& color) {
    color_ = color;
    setNeedsDisplay();
  }
  Size minSize() const { return minSize_; }
  void setMinSize(Size size);

  // Removed from the superview once hidden (otherwise it stays, hidden).
  bool removeFromSuperViewOnHide() const { return removeOnHide_; }
  void setRemoveFromSuperViewOnHide(bool remove) { removeOnHide_ = remove; }
  // Runs once each time the HUD has finished hiding.
  void setCompletionBlock(std::function<void()> block) { completion_ = std::move(block); }

  void show(bool animated);
  void hide(bool animated);
  // `delay` seconds from now on the clock.
  void hide(bool animated, double delay);
  // Showing (a hide may be scheduled); false once a hide has begun.
  bool isShowing() const { return showing_; }

  // The box, in the HUD's bounds.
  Rect boxRect() const;

  void layoutSubviews() override;
  void drawContent(Canvas& canvas) const override;

 protected:
  void didMoveToSuperview() override;

 private:
  Size indicatorSize() const;
  Size labelSize() const;
  void finishHiding();

  ProgressHUDMode mode_ = ProgressHUDMode::Indeterminate;
  ProgressHUDAnimation animationType_ = ProgressHUDAnimation::Fade;
  std::shared_ptr<View> customView_;
  std::shared_ptr<Label> label_;
  double margin_ = kDefaultMargin;
  double xOffset_ = 0;
  double yOffset_ = 0;
  double boxCornerRadius_ = 10;
  Color color_ = Color::gray(0, 0.8);
  Size minSize_;
  bool removeOnHide_ = false;
  bool showing_ = false;
  // Each show or hide starts a new one; older animations' completions do nothing.
  unsigned generation_ = 0;
  fnd::TimerHandle hideTimer_;
  std::function<void()> completion_;
};

}  // namespace ui
