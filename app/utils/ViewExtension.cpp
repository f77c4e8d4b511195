#include "app/utils/ViewExtension.h"

#include "platform/foundation/MainQueue.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace ViewExtension {
namespace {

void replaceFrame(ui::View& view, const std::function<void(ui::Rect&)>& change) {
  ui::Rect frame = view.frame();
  change(frame);
  view.setFrame(frame);
}

std::shared_ptr<ui::View> lastSubviewOn(const ui::View& view, double (*coordinate)(const ui::View&)) {
  std::shared_ptr<ui::View> last;
  for (const auto& sub : view.subviews()) {
    if (!last || coordinate(*sub) > coordinate(*last)) last = sub;
  }
  return last;
}

void showAlert(const std::string& title, const std::string& message,
               std::function<void(ui::AlertView&, int)> handler, bool tagged) {
  fnd::MainQueue::main()->post([title, message, handler = std::move(handler), tagged] {
    auto alert = ui::AlertView::create(title, message, "确定");
    if (tagged) alert->setTag(kAlertTag);
    if (handler) alert->setClickedButtonHandler(handler);
    alert->show();
  });
}

}  // namespace

double x(const ui::View& view) { return view.frame().x(); }
double y(const ui::View& view) { return view.frame().y(); }
double width(const ui::View& view) { return view.frame().width(); }
double height(const ui::View& view) { return view.frame().height(); }
ui::Point origin(const ui::View& view) { return view.frame().origin; }
ui::Size size(const ui::View& view) { return view.frame().size; }
double right(const ui::View& view) { return x(view) + width(view); }
double bottom(const ui::View& view) { return y(view) + height(view); }
double centerX(const ui::View& view) { return view.center().x; }
double centerY(const ui::View& view) { return view.center().y; }

void setX(ui::View& view, double value) {
  replaceFrame(view, [&](ui::Rect& f) { f.origin.x = value; });
}
void setY(ui::View& view, double value) {
  replaceFrame(view, [&](ui::Rect& f) { f.origin.y = value; });
}
void setWidth(ui::View& view, double value) {
  replaceFrame(view, [&](ui::Rect& f) { f.size.width = value; });
}
void setHeight(ui::View& view, double value) {
  replaceFrame(view, [&](ui::Rect& f) { f.size.height = value; });
}
void setOrigin(ui::View& view, ui::Point value) {
  setX(view, value.x);
  setY(view, value.y);
}
void setSize(ui::View& view, ui::Size value) {
  setWidth(view, value.width);
  setHeight(view, value.height);
}
void setRight(ui::View& view, double value) { setX(view, value - width(view)); }
void setBottom(ui::View& view, double value) { setY(view, value - height(view)); }
void setCenterX(ui::View& view, double value) { view.setCenter({value, view.center().y}); }
void setCenterY(ui::View& view, double value) { view.setCenter({view.center().x, value}); }

std::shared_ptr<ui::View> lastSubviewOnX(const ui::View& view) { return lastSubviewOn(view, &x); }
std::shared_ptr<ui::View> lastSubviewOnY(const ui::View& view) { return lastSubviewOn(view, &y); }

void removeAllSubviews(ui::View& view) {
  auto subs = view.subviews();  // a copy: removing changes the list
  for (auto& sub : subs) sub->removeFromSuperview();
}

std::shared_ptr<ui::ViewController> viewController(const ui::View& view) {
  for (auto r = view.nextResponder(); r; r = r->nextResponder()) {
    if (auto controller = std::dynamic_pointer_cast<ui::ViewController>(r->nextResponder())) return controller;
  }
  return nullptr;
}

void showAlertView(const std::string& title, const std::string& message) { showAlert(title, message, {}, false); }

void showAlertView(const std::string& title, const std::string& message,
                   std::function<void(ui::AlertView&, int)> handler) {
  showAlert(title, message, std::move(handler), true);
}

bool isDisplayedInScreen(const ui::View* view) { return isDisplayedInRect(view, ui::Screen::bounds()); }

bool isDisplayedInRect(const ui::View* view, const ui::Rect& rect) {
  if (!view) return false;
  auto window = ui::Application::shared().keyWindow();
  const ui::Rect inWindow = view->convertRect(view->bounds(), window.get());
  if (inWindow.isEmpty() || view->isHidden()) return false;
  if (!view->superview() || (inWindow.width() == 0 && inWindow.height() == 0)) return false;
  return !inWindow.intersection(rect).isEmpty();
}

void installButtonHighlightRule() {
  ui::Button::setHighlightPolicy(
      [](const ui::Button& button, bool) { return button.adjustsImageWhenHighlighted(); });
}

int rvx_totalDataCount(const ui::ScrollView& scrollView) {
  int count = ui::RefreshFooter::ownDataCount(scrollView);
  if (scrollView.totalDataCountContainsSectionCount()) count += scrollView.dataSectionCount();
  return count;
}

void installScrollDataCountRule() { ui::RefreshFooter::setDataCountHook(&rvx_totalDataCount); }

void uninstallButtonAndScrollRules() {
  ui::Button::setHighlightPolicy(nullptr);
  ui::RefreshFooter::setDataCountHook(nullptr);
}

}  // namespace ViewExtension
