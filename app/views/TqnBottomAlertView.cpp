/*
 * Dims a host view and slides a panel of icon buttons with a cancel button up from its bottom
 * edge. The constructor makes the panel and the cancel button, setUpBtnWithImgNames adds the
 * icons, and showInView attaches the sheet; the first layout that has a width then places
 * everything and starts the slide. Tap and button handlers capture no sheet pointer but find the
 * sheet by walking up from the touched view. Closing goes through dismiss, which slides the panel
 * out before the sheet leaves its host.
 */
#include "app/views/TqnBottomAlertView.h"

#include "app/utils/ImageExtension.h"
#include "app/utils/ViewExtension.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Window.h"

namespace {

const ui::Color kBackdrop = ui::Color::rgb(30 / 255.0, 32 / 255.0, 40 / 255.0, 0.5);
const ui::Color kBottomAlertRed = ui::Color::hex(0xEE4545);

constexpr double kGap = 20;
constexpr double kCancelHeight = 40;

// A tap that closes the sheet; it lands on the sheet or on its panel.
std::shared_ptr<ui::TapGestureRecognizer> closingTap() {
  auto tap = std::make_shared<ui::TapGestureRecognizer>([](ui::GestureRecognizer& recognizer) {
    auto view = recognizer.view();
    auto sheet = std::dynamic_pointer_cast<TqnBottomAlertView>(view);
    // On the panel's tap the view is the panel itself, so the cast gives null and the sheet is
    // looked up among its ancestors.
    if (!sheet && view) sheet = ViewExtension::ancestorOfKind<TqnBottomAlertView>(*view);
    if (sheet) sheet->dismiss();
  });
  tap->setCancelsTouchesInView(true);
  return tap;
}

}  // namespace

TqnBottomAlertView::TqnBottomAlertView(const ui::Rect& frame) : View(frame) {
  setBackgroundColor(kBackdrop);
  auto panel = std::make_shared<ui::View>();
  panel->setBackgroundColor(ui::Color::white());
  // The panel already has a shared owner here, so its tap can be attached at once; the sheet is
  // still being constructed and gets its own in didMoveToSuperview.
  panel->addGestureRecognizer(closingTap());
  addSubview(panel);
  // The member is weak, so the subview list keeps the panel alive. It must be set before
  // createCancelBtn, which locks it to find the button's parent.
  bottomView_ = panel;
  createCancelBtn();
}

void TqnBottomAlertView::didMoveToSuperview() {
  // The backdrop's tap is attached once the sheet is owned (a view's recognisers need its shared owner).
  if (superview() && gestureRecognizers().empty()) addGestureRecognizer(closingTap());
}

void TqnBottomAlertView::createCancelBtn() {
  auto panel = bottomView_.lock();
  cancelBtn_ = std::make_shared<ui::Button>(ui::ButtonType::Custom);
  cancelBtn_->setTitle(kCancelTitle);
  cancelBtn_->setTitleColor(ui::Color::white());
  cancelBtn_->titleLabel()->setFont(ui::Font::boldSystemFont(15));
  cancelBtn_->setBackgroundImage(ImageExtension::imageWithColor(kBottomAlertRed));
  cancelBtn_->setCornerRadius(6);
  cancelBtn_->setClipsToBounds(true);
  cancelBtn_->addTarget(
      [](ui::Control& sender) {
        if (auto sheet = ViewExtension::ancestorOfKind<TqnBottomAlertView>(sender)) sheet->dismiss();
      },
      ui::ControlEvent::TouchUpInside);
  if (panel) panel->addSubview(cancelBtn_);
}

void TqnBottomAlertView::setUpBtnWithImgNames(const std::vector<std::string>& imageNames,
                                              const std::vector<std::string>& titles) {
  auto panel = bottomView_.lock();
  for (std::size_t i = 0; i < imageNames.size(); ++i) {
    auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom, ui::Rect{0, 0, kIconWidth, kIconHeight});
    // Numbering goes on from the icons already made, so a second call does not reuse tags: after
    // three icons the next tag is 203, which btnAction reports as index 3.
    button->setTag(kFirstIconTag + static_cast<int>(buttonsArray_.size()));
    button->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Center);
    button->setImage(ui::Image::named(imageNames[i]));
    button->setTitle(i < titles.size() ? titles[i] : std::string());
    button->setTitleColor(ui::Color::black());
    button->titleLabel()->setFont(ui::Font::systemFont(10));
    // The picture up and the caption down under it, as one column.
    button->setImageEdgeInsets({-20, 0, 0, 0});
    button->setTitleEdgeInsets({0, -50, -50, 0});
    button->addTarget(
        [](ui::Control& sender) {
          // Kept alive while its action runs: closing may let the last owner go.
          if (auto sheet = ViewExtension::ancestorOfKind<TqnBottomAlertView>(sender)) {
            sheet->btnAction(static_cast<ui::Button&>(sender));
          }
        },
        ui::ControlEvent::TouchUpInside);
    if (panel) panel->addSubview(button);
    buttonsArray_.push_back(std::move(button));
  }
  setNeedsLayout();
}

void TqnBottomAlertView::layoutSubviews() {
  ui::View::layoutSubviews();
  auto panel = bottomView_.lock();
  if (!panel) return;
  // The panel's width serves as the record of the last layout: it is 0 until the first pass that
  // places the panel.
  const double previousWidth = panel->frame().width();
  const double width = bounds().width();
  const double height = bounds().height();
  // Equal widths mean there is nothing to place, or that the sheet has no width yet. Returning
  // here also keeps a later pass from undoing the slide in dismiss, which moves the panel without
  // changing its width.
  if (previousWidth == width) return;

  double cancelTop = 0;
  const std::size_t n = buttonsArray_.size();
  if (n > 0) {
    // The space left over is shared equally between the icons and both edges. With width 320 and 4
    // icons the gap is (320 - 208) / 5 = 22.4, so the icons start at 22.4, 96.8, 171.2 and 245.6.
    const double gap = (width - kIconWidth * static_cast<double>(n)) / static_cast<double>(n + 1);
    for (std::size_t i = 0; i < n; ++i) {
      buttonsArray_[i]->setFrame(
          {gap + (gap + kIconWidth) * static_cast<double>(i), kIconTop, kIconWidth, kIconHeight});
    }
    cancelTop = buttonsArray_.back()->frame().maxY() + kGap;
  }
  // With icons the button starts at 30 + 70 + 20 = 120 and the panel is 180 high; without icons it
  // starts at 0 and the panel is 60 high.
  cancelBtn_->setFrame({kGap, cancelTop, width - 2 * kGap, kCancelHeight});
  const double panelHeight = cancelBtn_->frame().maxY() + kGap;
  // The panel is first put just below the visible area, so that the animation to its shown frame
  // starts from there.
  panel->setFrame({0, height, width, panelHeight});
  const ui::Rect shown{0, height - panelHeight, width, panelHeight};
  if (previousWidth != 0) {
    panel->setFrame(shown);  // a re-layout after a size change
  } else {
    ui::animate(kSlideSeconds, [&] { panel->setFrame(shown); });
  }
}

void TqnBottomAlertView::showInView(const std::shared_ptr<ui::View>& view) {
  std::shared_ptr<ui::View> host = view;
  // With neither a view nor a key window the call does nothing, and the sheet stays unattached.
  if (!host) host = ui::Application::shared().keyWindow();
  if (!host) return;
  // The frame is set before attaching, so the sheet already has its width when it joins the host
  // and the first layout can place the panel.
  setFrame(host->bounds());
  host->addSubview(shared_from_this());
}

void TqnBottomAlertView::show() { showInView(nullptr); }

void TqnBottomAlertView::dismiss() {
  auto self = shared_from_this();
  auto panel = bottomView_.lock();
  // The first block borrows locals by reference and so must run before animate returns. The
  // completion owns the sheet through self, which keeps it alive until it has been removed.
  ui::animate(
      kSlideSeconds,
      [&] {
        if (!panel) return;
        ui::Rect gone = panel->frame();
        gone.origin.y = bounds().height();
        panel->setFrame(gone);
      },
      [self](bool) { self->removeFromSuperview(); });
}

void TqnBottomAlertView::btnAction(ui::Button& button) {
  // The delegate is told before closing starts; if it no longer exists, the sheet just closes.
  if (auto listener = delegate_.lock()) listener->bottomAlertViewClickedButtonAtIndex(button.tag() - kFirstIconTag);
  dismiss();
}
