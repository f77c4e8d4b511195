#pragma once

#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"

namespace ui {

// A row of equally wide segments, one of them selected. A tap that lifts
// inside a segment selects it and sends value-changed when the selection
// changed (every time when momentary). Setting the selection in code sends
// nothing. Drawn in the tint: a rounded outline with lines between the
// segments, the selected one filled (its title in the selected colour), the
// one under a finger lightly tinted; disabled segments, or a disabled
// control, show faded.
class SegmentedControl : public Control {
  UI_CLASS(SegmentedControl, Control)

 public:
  static constexpr int kNoSegment = -1;
  static constexpr double kDefaultHeight = 29;

  SegmentedControl() = default;
  explicit SegmentedControl(const std::vector<std::string>& titles);
  explicit SegmentedControl(const Rect& frame) : Control(frame) {}

  std::size_t numberOfSegments() const { return segments_.size(); }
  // An index past the end appends.
  void insertSegment(const std::string& title, std::size_t index);
  void insertSegment(ImagePtr image, std::size_t index);
  void removeSegment(std::size_t index);
  void removeAllSegments();
  // Out-of-range indexes are ignored (and read as empty).
  void setTitle(const std::string& title, std::size_t index);
  std::string titleForSegment(std::size_t index) const;
  void setImage(ImagePtr image, std::size_t index);
  ImagePtr imageForSegment(std::size_t index) const;
  void setEnabledForSegment(bool enabled, std::size_t index);
  bool isEnabledForSegment(std::size_t index) const;

  int selectedSegmentIndex() const { return selected_; }
  // kNoSegment, or an index out of range, clears the selection.
  void setSelectedSegmentIndex(int index);
  // A momentary control keeps no selection; each tap sends value-changed.
  bool isMomentary() const { return momentary_; }
  void setMomentary(bool momentary);

  // For drawing: the segment under a finger that is down, or kNoSegment.
  int highlightedSegmentIndex() const { return highlighted_; }
  Rect rectForSegment(std::size_t index) const;
  // kNoSegment outside every segment.
  int segmentAtPoint(Point point) const;

  // Title colours: normal defaults to the tint, selected to white.
  Color titleColor(ControlState state) const;
  void setTitleColor(const Color& color, ControlState state);
  const Font& titleFont() const { return font_; }
  void setTitleFont(const Font& font);

  // Keeps the width; the platform's height.
  Size sizeThatFits(Size size) const override;
  void drawContent(Canvas& canvas) const override;

 protected:
  bool beginTracking(const Touch& touch, const Event& event) override;
  bool continueTracking(const Touch& touch, const Event& event) override;
  void endTracking(const Touch& touch, const Event& event) override;
  void cancelTracking(const Event& event) override;

 private:
  struct Segment {
    std::string title;
    ImagePtr image;
    bool enabled = true;
  };
  int enabledSegmentAt(Point point) const;
  void setHighlightedSegment(int index);

  std::vector<Segment> segments_;
  int selected_ = kNoSegment;
  int highlighted_ = kNoSegment;
  bool momentary_ = false;
  std::optional<Color> normalTitleColor_;
  std::optional<Color> selectedTitleColor_;
  Font font_ = Font::systemFont(13);
};

}  // namespace ui
