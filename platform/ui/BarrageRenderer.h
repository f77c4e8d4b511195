#pragma once

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/MainQueue.h"
#include "platform/ui/View.h"

namespace ui {

class Label;

// One item for the barrage: the sprite kind to make and what it is given.
struct BarrageDescriptor {
  std::string spriteName = "BarrageWalkTextSprite";
  std::any model;
  int direction = 1;  // 1: right to left
  int trackNumber = 1;
  Color backgroundColor = Color::clear();
  double speed = 100;  // points a second
  double delay = 0;    // seconds after the start (or after the load, on a running renderer)
  std::string text;    // for the text sprite
};

// A flying item. The renderer configures it from its descriptor, asks for
// its view, size and start point, then moves the view at `speed` towards
// `endPoint` and drops it there.
class BarrageSprite {
 public:
  virtual ~BarrageSprite() = default;

  // Stores the descriptor's values; override to read more, calling this first.
  virtual void configure(const BarrageDescriptor& descriptor);
  // Made once, when the sprite enters; the background colour is the descriptor's.
  virtual std::shared_ptr<View> bindingView() = 0;
  virtual Size size() const = 0;
  // The start point (top left of the view) in `bounds`; also sets endPoint().
  virtual Point originInBounds(const Rect& bounds,
                               const std::vector<std::shared_ptr<BarrageSprite>>& sprites);

  const std::any& model() const { return model_; }
  double speed() const { return speed_; }
  double delay() const { return delay_; }
  int direction() const { return direction_; }
  int trackNumber() const { return trackNumber_; }
  const Color& backgroundColor() const { return backgroundColor_; }
  const std::shared_ptr<View>& view() const { return view_; }
  Point startPoint() const { return start_; }
  Point endPoint() const { return end_; }

 protected:
  void setStartPoint(Point p) { start_ = p; }
  void setEndPoint(Point p) { end_ = p; }

 private:
  friend class BarrageRenderer;

  std::any model_;
  double speed_ = 100;
  double delay_ = 0;
  int direction_ = 1;
  int trackNumber_ = 1;
  Color backgroundColor_;
  std::shared_ptr<View> view_;
  Point start_, end_;
  fnd::TimePoint enteredAt_{};
};

// A sprite that walks across the canvas on one of `trackNumber` tracks; by
// default the free track nearest the top.
class BarrageWalkSprite : public BarrageSprite {
 public:
  Point originInBounds(const Rect& bounds,
                       const std::vector<std::shared_ptr<BarrageSprite>>& sprites) override;
};

// One line of white 13-point text on the background colour.
class BarrageWalkTextSprite : public BarrageWalkSprite {
 public:
  std::shared_ptr<View> bindingView() override;
  Size size() const override;
  const std::string& text() const { return text_; }
  void configure(const BarrageDescriptor& descriptor) override;

 private:
  std::string text_;
};

// Moves sprites across its canvas on the main queue's clock. The canvas lets
// touches through except on the sprites' views (unless masked), so taps reach
// the sprites' recognisers and everything else reaches what lies below.
class BarrageRenderer {
 public:
  using SpriteFactory = std::function<std::shared_ptr<BarrageSprite>()>;
  static constexpr fnd::Duration kFrameInterval{16};

  // Kinds are named in descriptors; "BarrageWalkTextSprite" is known from the start.
  static void registerSpriteKind(const std::string& name, SpriteFactory factory);

  BarrageRenderer();
  ~BarrageRenderer();
  BarrageRenderer(const BarrageRenderer&) = delete;
  BarrageRenderer& operator=(const BarrageRenderer&) = delete;

  // The canvas: add it to a view; it fills that view less the margins.
  std::shared_ptr<View> view() const;

  const EdgeInsets& canvasMargin() const { return margin_; }
  // Animated over marginAnimationDuration() (0: at once).
  void setCanvasMargin(const EdgeInsets& margin);
  double marginAnimationDuration() const { return marginDuration_; }
  void setMarginAnimationDuration(double seconds) { marginDuration_ = seconds; }

  // Masked: the canvas clips its sprites and takes every touch on it.
  bool isMasked() const { return masked_; }
  void setMasked(bool masked);
  // Sprites are placed again when the canvas changes size.
  bool redisplay() const { return redisplay_; }
  void setRedisplay(bool redisplay) { redisplay_ = redisplay; }

  // Each descriptor makes one sprite, entering `delay` after the start (or
  // after this call, once started). Unknown kinds are skipped.
  void load(const std::vector<BarrageDescriptor>& descriptors);
  void start();
  // Drops every sprite, flying or waiting.
  void stop();
  bool isRunning() const { return running_; }

  // The sprites on the canvas now, in the order they entered.
  const std::vector<std::shared_ptr<BarrageSprite>>& sprites() const { return sprites_; }
  std::size_t waitingCount() const { return waiting_.size(); }

 private:
  class Canvas;
  struct Waiting {
    BarrageDescriptor descriptor;
    fnd::Duration due;  // since the start
  };

  void tick();
  void scheduleEntries();
  void enter(const BarrageDescriptor& descriptor, fnd::TimePoint at);
  void placeCanvas();

  std::shared_ptr<Canvas> canvas_;
  EdgeInsets margin_;
  double marginDuration_ = 0;
  bool masked_ = true;
  bool redisplay_ = false;
  bool running_ = false;
  fnd::TimePoint startedAt_{};
  fnd::TimerHandle timer_;
  std::vector<fnd::TimerHandle> entryTimers_;
  std::vector<Waiting> waiting_;
  std::vector<std::shared_ptr<BarrageSprite>> sprites_;
};

}  // namespace ui
