#include "platform/ui/BarrageRenderer.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/ui/Animation.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextMeasurer.h"

namespace ui {

namespace {

constexpr double kTextSize = 13;

std::map<std::string, BarrageRenderer::SpriteFactory>& kinds() {
  static std::map<std::string, BarrageRenderer::SpriteFactory> registry{
      {"BarrageWalkTextSprite", [] { return std::make_shared<BarrageWalkTextSprite>(); }}};
  return registry;
}

fnd::Duration seconds(double s) { return fnd::Duration{static_cast<long long>(std::llround(s * 1000))}; }

double secondsBetween(fnd::TimePoint from, fnd::TimePoint to) {
  return static_cast<double>((to - from).count()) / 1000;
}

}  // namespace

void BarrageSprite::configure(const BarrageDescriptor& d) {
  model_ = d.model;
  speed_ = d.speed;
  delay_ = d.delay;
  direction_ = d.direction;
  trackNumber_ = std::max(1, d.trackNumber);
  backgroundColor_ = d.backgroundColor;
}

Point BarrageSprite::originInBounds(const Rect& bounds, const std::vector<std::shared_ptr<BarrageSprite>>&) {
  const Size s = size();
  const bool leftward = direction_ != 2;
  start_ = {leftward ? bounds.maxX() : bounds.minX() - s.width, bounds.minY()};
  end_ = {leftward ? bounds.minX() - s.width : bounds.maxX(), bounds.minY()};
  return start_;
}

Point BarrageWalkSprite::originInBounds(const Rect& bounds,
                                        const std::vector<std::shared_ptr<BarrageSprite>>& sprites) {
  const Size s = size();
  const int tracks = trackNumber();
  const double trackHeight = bounds.height() / tracks;
  const bool leftward = direction() != 2;
  // A track is free once its latest sprite has come in whole.
  int track = 0;
  for (int t = 0; t < tracks; ++t) {
    bool busy = false;
    for (const auto& other : sprites) {
      if (!other->view()) continue;
      const Rect f = other->view()->frame();
      if (std::abs(f.minY() - (bounds.minY() + t * trackHeight)) > 0.5) continue;
      busy = busy || (leftward ? f.maxX() > bounds.maxX() : f.minX() < bounds.minX());
    }
    if (!busy) {
      track = t;
      break;
    }
  }
  const double y = bounds.minY() + track * trackHeight;
  setStartPoint({leftward ? bounds.maxX() : bounds.minX() - s.width, y});
  setEndPoint({leftward ? bounds.minX() - s.width : bounds.maxX(), y});
  return startPoint();
}

void BarrageWalkTextSprite::configure(const BarrageDescriptor& descriptor) {
  BarrageWalkSprite::configure(descriptor);
  text_ = descriptor.text;
}

Size BarrageWalkTextSprite::size() const {
  const Size text = measureText(text_, Font::systemFont(kTextSize));
  return {std::ceil(text.width), std::ceil(text.height)};
}

std::shared_ptr<View> BarrageWalkTextSprite::bindingView() {
  auto label = std::make_shared<Label>(Rect{{0, 0}, size()});
  label->setText(text_);
  label->setFont(Font::systemFont(kTextSize));
  label->setTextColor(Color::white());
  return label;
}

// Lets touches through except on sprites, unless masked; tells its renderer when it is placed.
class BarrageRenderer::Canvas final : public View {
  UI_CLASS(BarrageCanvas, View)

 public:
  explicit Canvas(BarrageRenderer* owner) : owner_(owner) {}

  std::shared_ptr<View> hitTest(Point point) override {
    auto hit = View::hitTest(point);
    if (hit.get() == this && owner_ && !owner_->masked_) return nullptr;
    return hit;
  }

  BarrageRenderer* owner_;  // cleared when the renderer goes first

 protected:
  void didMoveToSuperview() override {
    View::didMoveToSuperview();
    if (owner_ && superview()) owner_->placeCanvas();
  }
};

void BarrageRenderer::registerSpriteKind(const std::string& name, SpriteFactory factory) {
  kinds()[name] = std::move(factory);
}

BarrageRenderer::BarrageRenderer() : canvas_(std::make_shared<Canvas>(this)) { setMasked(true); }

BarrageRenderer::~BarrageRenderer() {
  timer_.cancel();
  for (auto& entry : entryTimers_) entry.cancel();
  canvas_->owner_ = nullptr;
}

std::shared_ptr<View> BarrageRenderer::view() const { return canvas_; }

void BarrageRenderer::setMasked(bool masked) {
  masked_ = masked;
  canvas_->setClipsToBounds(masked);
}

void BarrageRenderer::setCanvasMargin(const EdgeInsets& margin) {
  margin_ = margin;
  if (marginDuration_ > 0)
    animate(marginDuration_, [this] { placeCanvas(); });
  else
    placeCanvas();
}

void BarrageRenderer::placeCanvas() {
  auto parent = canvas_->superview();
  if (!parent) return;
  const Size before = canvas_->bounds().size;
  canvas_->setFrame(parent->bounds().inset(margin_));
  if (!redisplay_ || canvas_->bounds().size == before) return;
  // Keep each sprite on its way over the new canvas.
  for (const auto& sprite : sprites_) {
    const Point at = sprite->view()->frame().origin;
    const double fraction = std::abs(sprite->end_.x - sprite->start_.x) > 0
                                ? (at.x - sprite->start_.x) / (sprite->end_.x - sprite->start_.x)
                                : 0;
    sprite->originInBounds(canvas_->bounds(), sprites_);
    sprite->view()->setFrame(
        {{sprite->start_.x + (sprite->end_.x - sprite->start_.x) * fraction, sprite->start_.y},
         sprite->size()});
  }
}

void BarrageRenderer::load(const std::vector<BarrageDescriptor>& descriptors) {
  const fnd::Duration base = running_ ? fnd::MainQueue::main()->clock().now() - startedAt_ : fnd::Duration{0};
  for (const auto& d : descriptors) waiting_.push_back({d, base + seconds(d.delay)});
  std::stable_sort(waiting_.begin(), waiting_.end(),
                   [](const Waiting& a, const Waiting& b) { return a.due < b.due; });
  if (!running_) return;
  scheduleEntries();
  tick();
}

// Sprites enter exactly on time, not on the next frame.
void BarrageRenderer::scheduleEntries() {
  auto queue = fnd::MainQueue::main();
  const fnd::Duration elapsed = queue->clock().now() - startedAt_;
  std::vector<fnd::Duration> dues;
  for (const auto& w : waiting_) dues.push_back(w.due);
  std::sort(dues.begin(), dues.end());
  dues.erase(std::unique(dues.begin(), dues.end()), dues.end());
  for (const fnd::Duration due : dues) {
    if (due <= elapsed) continue;
    entryTimers_.push_back(queue->postAfter(due - elapsed, [this] { tick(); }));
  }
}

void BarrageRenderer::start() {
  if (running_) return;
  running_ = true;
  auto queue = fnd::MainQueue::main();
  startedAt_ = queue->clock().now();
  timer_ = queue->postRepeating(kFrameInterval, [this] { tick(); });
  scheduleEntries();
  tick();
}

void BarrageRenderer::stop() {
  running_ = false;
  timer_.cancel();
  for (auto& entry : entryTimers_) entry.cancel();
  entryTimers_.clear();
  for (const auto& sprite : sprites_) sprite->view()->removeFromSuperview();
  sprites_.clear();
  waiting_.clear();
}

void BarrageRenderer::enter(const BarrageDescriptor& descriptor, fnd::TimePoint at) {
  const auto kind = kinds().find(descriptor.spriteName);
  if (kind == kinds().end()) return;
  auto sprite = kind->second();
  if (!sprite) return;
  sprite->configure(descriptor);
  sprite->view_ = sprite->bindingView();
  if (!sprite->view_) return;
  sprite->view_->setBackgroundColor(descriptor.backgroundColor);
  const Point origin = sprite->originInBounds(canvas_->bounds(), sprites_);
  sprite->view_->setFrame({origin, sprite->size()});
  sprite->enteredAt_ = at;
  canvas_->addSubview(sprite->view_);
  sprites_.push_back(std::move(sprite));
}

void BarrageRenderer::tick() {
  if (!running_) return;
  const fnd::TimePoint now = fnd::MainQueue::main()->clock().now();
  std::size_t entered = 0;
  while (entered < waiting_.size() && startedAt_ + waiting_[entered].due <= now) {
    enter(waiting_[entered].descriptor, startedAt_ + waiting_[entered].due);
    ++entered;
  }
  waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(entered));

  std::vector<std::shared_ptr<BarrageSprite>> flying;
  for (const auto& sprite : sprites_) {
    const double dx = sprite->end_.x - sprite->start_.x;
    const double dy = sprite->end_.y - sprite->start_.y;
    const double length = std::hypot(dx, dy);
    const double travelled = sprite->speed_ * secondsBetween(sprite->enteredAt_, now);
    if (length <= 0 || travelled >= length) {
      sprite->view_->removeFromSuperview();
      continue;
    }
    const double f = travelled / length;
    sprite->view_->setFrame(
        {{sprite->start_.x + dx * f, sprite->start_.y + dy * f}, sprite->view_->bounds().size});
    flying.push_back(sprite);
  }
  sprites_ = std::move(flying);
}

}  // namespace ui
