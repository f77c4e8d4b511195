#pragma once

// Shared by the scroll, table and collection tests: a scroll view delegate
// that writes down what it hears, and drags that end at rest or thrown.

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ScrollView.h"
#include "tests/platform/ui/TouchFixture.h"

namespace scrolltest {

using namespace std::chrono_literals;

inline std::string fmt(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", std::round(v * 100) / 100);
  return buf;
}

// "scroll x,y", "begin drag", "end drag 1" (will decelerate), "end decel",
// "end anim", "zoom s", "end zoom s".
class ScrollLog : public ui::ScrollViewDelegate {
 public:
  std::vector<std::string> events;
  std::vector<ui::Point> offsets;
  std::shared_ptr<ui::View> zoomView;

  void scrollViewDidScroll(ui::ScrollView& s) override {
    offsets.push_back(s.contentOffset());
    events.push_back("scroll " + fmt(s.contentOffset().x) + "," + fmt(s.contentOffset().y));
  }
  void scrollViewWillBeginDragging(ui::ScrollView&) override { events.push_back("begin drag"); }
  void scrollViewDidEndDragging(ui::ScrollView&, bool decelerate) override {
    events.push_back(std::string("end drag ") + (decelerate ? "1" : "0"));
  }
  void scrollViewDidEndDecelerating(ui::ScrollView&) override { events.push_back("end decel"); }
  void scrollViewDidEndScrollingAnimation(ui::ScrollView&) override { events.push_back("end anim"); }
  std::shared_ptr<ui::View> viewForZoomingInScrollView(ui::ScrollView&) override { return zoomView; }
  void scrollViewDidZoom(ui::ScrollView& s) override { events.push_back("zoom " + fmt(s.zoomScale())); }
  void scrollViewDidEndZooming(ui::ScrollView&, ui::View*, double scale) override {
    events.push_back("end zoom " + fmt(scale));
  }

  // The events other than "scroll ...", in order.
  std::vector<std::string> milestones() const {
    std::vector<std::string> out;
    for (const auto& e : events) {
      if (e.rfind("scroll ", 0) != 0 && e.rfind("zoom ", 0) != 0) out.push_back(e);
    }
    return out;
  }
};

// A drag by `by` in `steps` moves 16 ms apart. At rest, the finger stays put
// for 200 ms before lifting, so nothing is thrown; otherwise it lifts while moving.
inline void drag(touchtest::Fingers& f, ui::Point from, ui::Point by, bool rest, int steps = 10) {
  f.down(from);
  for (int i = 1; i <= steps; ++i) {
    f.wait(16ms);
    double k = static_cast<double>(i) / steps;
    f.move({from.x + by.x * k, from.y + by.y * k});
  }
  if (rest) f.wait(200ms);
  f.up({from.x + by.x, from.y + by.y});
}

}  // namespace scrolltest
