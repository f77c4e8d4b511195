/*
 * Paints the picture through an elliptical clip, with save and restore around it so the clip does
 * not outlast the call.
 */
#include "app/views/RoundImageView.h"

#include "platform/ui/Canvas.h"

RoundImageView::RoundImageView(const ui::Rect& frame) : View(frame) {
  setBackgroundColor(ui::Color::clear());
}

void RoundImageView::drawContent(ui::Canvas& canvas) const {
  if (!image_) return;
  const ui::Rect& area = bounds();
  canvas.save();
  canvas.clipEllipse(area);
  canvas.drawImage(*image_, area);
  canvas.restore();
}
