#pragma once

#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

// What a list shows when it has nothing: a picture with a grey text under
// it, centred as one block in the view. A view as tall as a screen under its
// bar lifts the block by 32 points, so it looks centred on the whole screen.
// Main thread only.
class RVX_NoResultView : public ui::View {
  UI_CLASS(RVX_NoResultView, View)

 public:
  static constexpr double kLift = 32;

  explicit RVX_NoResultView(const ui::Rect& frame = {});
  RVX_NoResultView(const ui::Rect& frame, const std::string& image, const std::string& text, double padding);
  static std::shared_ptr<RVX_NoResultView> noResultViewWithFrame(const ui::Rect& frame,
                                                                 const std::string& image,
                                                                 const std::string& text, double padding);

  // A picture of the application's assets, shown at its own size.
  const std::string& image() const { return image_; }
  void setImage(const std::string& name);
  const std::string& text() const { return text_; }
  void setText(const std::string& text);
  // Between the picture and the text.
  double padding() const { return padding_; }
  void setPadding(double padding);

  std::shared_ptr<ui::ImageView> imageView() const { return imageView_.lock(); }
  std::shared_ptr<ui::Label> label() const { return label_.lock(); }

  void layoutSubviews() override;
  void updateFrame();

 private:
  std::string image_;
  std::string text_;
  double padding_ = 0;
  std::weak_ptr<ui::ImageView> imageView_;
  std::weak_ptr<ui::Label> label_;
};
