#pragma once

#include "platform/ui/Image.h"
#include "platform/ui/View.h"

// Draws its picture scaled into its bounds and clipped to the ellipse
// inscribed in them: a circle when square (the user's head picture).
class RoundImageView : public ui::View {
  UI_CLASS(RoundImageView, View)

 public:
  // Clear background.
  explicit RoundImageView(const ui::Rect& frame = {});

  const ui::ImagePtr& image() const { return image_; }
  // Stores the picture and asks for a redraw.
  void setImage(ui::ImagePtr image) {
    image_ = std::move(image);
    setNeedsDisplay();
  }

  void drawContent(ui::Canvas& canvas) const override;

 private:
  ui::ImagePtr image_;
};
