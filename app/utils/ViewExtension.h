#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

namespace ui {
class AlertView;
class ScrollView;
class View;
class ViewController;
}  // namespace ui

// Frame shortcuts every layout is written with, a few operations on the view
// tree, the visibility test, and the application-wide rules for buttons.
// Values are points in the superview's coordinates. Main thread only.
namespace ViewExtension {

double x(const ui::View& view);
double y(const ui::View& view);
double width(const ui::View& view);
double height(const ui::View& view);
ui::Point origin(const ui::View& view);
ui::Size size(const ui::View& view);
double right(const ui::View& view);
double bottom(const ui::View& view);
double centerX(const ui::View& view);
double centerY(const ui::View& view);

void setX(ui::View& view, double x);
void setY(ui::View& view, double y);
void setWidth(ui::View& view, double width);
void setHeight(ui::View& view, double height);
void setOrigin(ui::View& view, ui::Point origin);
void setSize(ui::View& view, ui::Size size);
// Moves the view so that its right (bottom) edge is at the value; the size stays.
void setRight(ui::View& view, double right);
void setBottom(ui::View& view, double bottom);
void setCenterX(ui::View& view, double centerX);
void setCenterY(ui::View& view, double centerY);

// The subview with the greatest frame x (y); the earliest of equal ones; null without subviews.
std::shared_ptr<ui::View> lastSubviewOnX(const ui::View& view);
std::shared_ptr<ui::View> lastSubviewOnY(const ui::View& view);
void removeAllSubviews(ui::View& view);
// Up the responder chain from the view's next responder: the controller that
// follows the first responder whose next one is a controller.
std::shared_ptr<ui::ViewController> viewController(const ui::View& view);
// The nearest superview of the class `T` (a sheet a button of it belongs to), or null.
template <class T>
std::shared_ptr<T> ancestorOfKind(const ui::View& view) {
  for (auto up = view.superview(); up; up = up->superview()) {
    if (auto found = std::dynamic_pointer_cast<T>(up)) return found;
  }
  return nullptr;
}

// A system alert with one "确定" button, shown on the main queue later.
void showAlertView(const std::string& title, const std::string& message);
// The same with a handler of the button taps and the tag 10086.
void showAlertView(const std::string& title, const std::string& message,
                   std::function<void(ui::AlertView&, int buttonIndex)> handler);
constexpr int kAlertTag = 10086;

// Whether the view shows in the screen (in `rect`, window coordinates): its
// bounds in the key window meet the rectangle, it is not hidden itself and
// has a superview. Hidden ancestors and alpha are not looked at.
bool isDisplayedInScreen(const ui::View* view);
bool isDisplayedInRect(const ui::View* view, const ui::Rect& rect);

// The start-up rule for every button: one that does not adjust its image
// when highlighted never looks pressed.
void installButtonHighlightRule();

// `rvx_totalDataCount`: the load-more footer's data count of every scroll
// view is its own count, plus the number of sections when the scroll view's
// totalDataCountContainsSectionCount flag is set.
int rvx_totalDataCount(const ui::ScrollView& scrollView);
void installScrollDataCountRule();

// Tests: takes both rules away again.
void uninstallButtonAndScrollRules();

}  // namespace ViewExtension
