#pragma once

// Internal to the toolkit: how a window hands touches to gesture recognisers
// and views. Only Window.cpp and GestureRecognizer.cpp include this.

#include <memory>
#include <vector>

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Window.h"

namespace ui::detail {

class TouchRouter : public std::enable_shared_from_this<TouchRouter> {
 public:
  explicit TouchRouter(Window& window) : window_(window) {}
  ~TouchRouter();
  TouchRouter(const TouchRouter&) = delete;
  TouchRouter& operator=(const TouchRouter&) = delete;

  void send(TouchPhase phase, const std::vector<TouchPoint>& points);
  void cancelAll();
  TouchSet activeTouches() const;

  // From recognisers.
  void requestState(GestureRecognizer& recognizer, GestureRecognizer::State state);
  // Disabled or taken off its view in the middle of a gesture.
  void withdraw(GestureRecognizer& recognizer);

 private:
  using State = GestureRecognizer::State;
  using RecognizerPtr = std::shared_ptr<GestureRecognizer>;

  struct Record {
    std::shared_ptr<Touch> touch;
    std::vector<RecognizerPtr> recognizers;  // given this touch, in the order asked
    bool viewBegan = false;                  // the touched view heard it begin
    bool viewDone = false;                   // ... and end or be cancelled
    bool claimed = false;                    // a recogniser took it from the view
    bool lifted = false;
    bool endPending = false;  // lifted; the view hears of it once the recognisers decide
  };
  using RecordPtr = std::shared_ptr<Record>;

  RecordPtr find(int id) const;
  RecordPtr begin(const TouchPoint& point, fnd::TimePoint now);
  void gatherRecognizers(Record& record);
  bool inArena(const GestureRecognizer& recognizer) const;
  Event makeEvent() const;

  void tryBegin(GestureRecognizer& recognizer, State target);
  void fail(GestureRecognizer& recognizer);
  void claim(GestureRecognizer& recognizer);
  static bool sharesTouch(const GestureRecognizer& a, const GestureRecognizer& b);
  static bool simultaneous(GestureRecognizer& a, GestureRecognizer& b);
  // Back to possible, with no touches and no router, as a new recogniser.
  static void startAfresh(GestureRecognizer& recognizer);
  bool holdsEnd(const Record& record) const;

  void deliverToViews(TouchPhase phase, const std::vector<RecordPtr>& records, const Event& event);
  void flushPendingEnds();
  void settle();

  Window& window_;
  std::vector<RecordPtr> records_;    // fingers down, and lifted ones whose end is held
  std::vector<RecognizerPtr> arena_;  // recognisers that saw the fingers since they all last lifted
  int depth_ = 0;                     // deliveries under way; settling waits for them
  bool settling_ = false;

  struct LastTap {
    bool valid = false;
    fnd::TimePoint end{};
    Point location;
    int count = 0;
  } lastTap_;
};

}  // namespace ui::detail
