#pragma once

#include <memory>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"

// A text view with a placeholder that shows while the text holds nothing
// but white space, and an optional limit on its length in UTF-16 units that
// cuts what the user types. The placeholder follows the container insets the
// screen asks for; the text itself sits `edgeDiff` further out at the sides,
// where the platform pads each line. Main thread only.
class RVX_TextView : public ui::TextView {
  UI_CLASS(RVX_TextView, TextView)

 public:
  static constexpr double kEdgeDiff = 3;

  explicit RVX_TextView(const ui::Rect& frame = {});
  ~RVX_TextView() override;

  // Text, colour and font are the screen's (the font follows setFont).
  std::shared_ptr<ui::Label> placeHolderLabel() const { return placeHolderLabel_.lock(); }
  // 0: no limit. A cut never splits a character, and waits while an input
  // method composes.
  long limitNum() const { return limitNum_; }
  void setLimitNum(long limit) { limitNum_ = limit; }
  // The insets asked for; until set, the platform's own with edgeDiff added at the sides.
  ui::EdgeInsets containerInsetOrgnial();
  double edgeDiff() const { return edgeDiff_; }
  void setEdgeDiff(double diff) { edgeDiff_ = diff; }

  // Hides the placeholder; the text's observation shows it again for an empty text.
  void setText(const std::string& text);
  // Kept as asked; the platform gets them less edgeDiff at the sides.
  void setTextContainerInset(const ui::EdgeInsets& insets) override;
  void setFont(const ui::Font& font) override;

  void layoutSubviews() override;

 private:
  void textViewDidChange(const fnd::Notification& notification);
  void updatePlaceholder();

  std::weak_ptr<ui::Label> placeHolderLabel_;
  long limitNum_ = 0;
  ui::EdgeInsets containerInsetOrgnial_;
  double edgeDiff_ = kEdgeDiff;
  ObserverId textObserver_ = 0;
  fnd::ObserverRegistration changes_;
};
