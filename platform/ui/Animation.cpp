#include "platform/ui/Animation.h"

#include <chrono>
#include <cmath>

#include "platform/foundation/MainQueue.h"
#include "platform/ui/View.h"

namespace ui {
namespace {

struct OpenBlock {
  Animation record;
  std::vector<const View*> seen;
};

// Blocks run on the main thread only, so plain statics do.
std::vector<OpenBlock>& openBlocks() {
  static std::vector<OpenBlock> blocks;
  return blocks;
}

AnimationObserver& observer() {
  static AnimationObserver current;
  return current;
}

fnd::Duration toDuration(double seconds) {
  if (!(seconds > 0)) return fnd::Duration{0};  // also catches NaN
  return fnd::Duration{static_cast<fnd::Duration::rep>(std::llround(seconds * 1000))};
}

}  // namespace

void animate(double duration, const std::function<void()>& changes, AnimationCompletion completion) {
  animate(duration, 0, AnimationOptions::None, changes, std::move(completion));
}

void animate(double duration, double delay, AnimationOptions options, const std::function<void()>& changes,
             AnimationCompletion completion) {
  auto queue = fnd::MainQueue::main();
  OpenBlock block;
  block.record.duration = toDuration(duration);
  block.record.delay = toDuration(delay);
  block.record.options = options;
  block.record.start = queue->clock().now();
  auto& blocks = openBlocks();
  blocks.push_back(std::move(block));
  // The block closes even when the changes throw, so later changes are not taken for animated ones.
  struct Close {
    std::vector<OpenBlock>& blocks;
    ~Close() { blocks.pop_back(); }
  };
  Animation finished;
  {
    Close close{blocks};
    if (changes) changes();
    finished = std::move(blocks.back().record);
  }
  if (!finished.changes.empty() && observer()) observer()(finished);
  if (completion) {
    queue->postAfter(finished.delay + finished.duration,
                     [completion = std::move(completion)] { completion(true); });
  }
}

AnimationObserver setAnimationObserver(AnimationObserver next) {
  AnimationObserver previous = std::move(observer());
  observer() = std::move(next);
  return previous;
}

bool isAnimating() { return !openBlocks().empty(); }

namespace detail {

void willChange(View& view, const ViewState& from) {
  auto& blocks = openBlocks();
  if (blocks.empty()) return;
  OpenBlock& block = blocks.back();
  for (const View* v : block.seen) {
    if (v == &view) return;  // the first value in the block is where it starts
  }
  block.seen.push_back(&view);
  block.record.changes.push_back({view.weak_from_this(), from});
}

}  // namespace detail
}  // namespace ui
