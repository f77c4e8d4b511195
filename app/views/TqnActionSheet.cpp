/*
 * Builds, lays out and animates a bottom sheet. The constructor adds the title, the choices and
 * the cancel button to the panel in that order, and layoutSubviews stacks them and takes the
 * panel's height from the last one. The first layout slides the panel up; later ones only place it
 * again. Button taps pass through btnDidClicked, which dismisses and then reports the tag, while a
 * tap on the sheet itself goes straight to dismiss. Showing and dismissing need the sheet to be
 * held by a shared pointer.
 */
#include "app/views/TqnActionSheet.h"

#include "app/utils/ImageExtension.h"
#include "app/utils/ViewExtension.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace {

const ui::Color kPanelColor = ui::Color::hex(0xEFEFEF);
const ui::Color kSheetTitleColor = ui::Color::gray(0.5);
const ui::Color kButtonTitleColor = ui::Color::hex(0x333333);
const ui::Color kBorderColor = ui::Color::hex(0xC1C1C1);
const ui::Color kSheetRed = ui::Color::hex(0xEE4545);

// Measured from top to top: rows of 40 points leave a gap of 10 between choices.
constexpr double kChoiceSpacing = 50;
constexpr double kCancelGap = 24;
constexpr double kBottomPadding = 23;

}  // namespace

TqnActionSheet::TqnActionSheet(const std::optional<std::string>& title,
                               std::weak_ptr<TqnActionSheetDelegate> delegate,
                               const std::optional<std::string>& cancelButtonTitle,
                               const std::vector<std::string>& otherButtonTitles)
    : delegate_(std::move(delegate)) {
  setBackgroundColor(ui::Color::clear());
  auto backdrop = std::make_shared<ui::View>();
  backdrop->setBackgroundColor(ui::Color::black());
  addSubview(backdrop);
  bgView_ = backdrop;

  auto panel = std::make_shared<ui::View>();
  panel->setBackgroundColor(kPanelColor);
  addSubview(panel);
  actionSheetView_ = panel;

  if (title) {
    auto label = std::make_shared<ui::Label>();
    label->setFont(ui::Font::systemFont(15));
    label->setTextColor(kSheetTitleColor);
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setText(*title);
    panel->addSubview(label);
    titleLabel_ = label;
  }
  for (std::size_t i = 0; i < otherButtonTitles.size(); ++i) {
    auto button = createBtnWithTitle(otherButtonTitles[i], static_cast<int>(i));
    panel->addSubview(button);
    otherBtns_.push_back(std::move(button));
  }
  if (cancelButtonTitle) {
    // The cancel tag follows the last choice: with three choices tagged 0 to 2, cancel reports 3.
    auto cancel = createCancelBtnWithTitle(*cancelButtonTitle, static_cast<int>(otherButtonTitles.size()));
    panel->addSubview(cancel);
    cancelBtn_ = cancel;
  }
}

void TqnActionSheet::didMoveToSuperview() {
  // Attached once the sheet is owned (a view's recognisers need its shared owner).
  if (!superview() || !gestureRecognizers().empty()) return;
  addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([](ui::GestureRecognizer& tap) {
    if (auto sheet = std::dynamic_pointer_cast<TqnActionSheet>(tap.view())) sheet->dismiss();
  }));
}

std::shared_ptr<ui::Button> TqnActionSheet::createBtnWithTitle(const std::string& title, int tag) {
  auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom);
  button->setTitle(title);
  button->setTitleColor(kButtonTitleColor);
  button->titleLabel()->setFont(ui::Font::systemFont(16));
  button->setBackgroundImage(ImageExtension::imageWithColor(ui::Color::white()));
  button->setBorderWidth(ui::Screen::pixel());
  button->setBorderColor(kBorderColor);
  button->setCornerRadius(2);
  button->setClipsToBounds(true);
  button->setTag(tag);
  // The sheet is found through the button's ancestors when the tap comes, so the button, which the
  // sheet owns, holds no reference back to it.
  button->addTarget(
      [](ui::Control& sender) {
        if (auto sheet = ViewExtension::ancestorOfKind<TqnActionSheet>(sender)) sheet->btnDidClicked(sender);
      },
      ui::ControlEvent::TouchUpInside);
  return button;
}

std::shared_ptr<ui::Button> TqnActionSheet::createCancelBtnWithTitle(const std::string& title, int tag) {
  auto button = createBtnWithTitle(title, tag);
  button->setTitleColor(ui::Color::white());
  button->setBackgroundImage(ImageExtension::imageWithColor(kSheetRed));
  return button;
}

void TqnActionSheet::layoutSubviews() {
  ui::View::layoutSubviews();
  const ui::Rect sheetFrame = frame();
  // Layout depends on the sheet's frame alone, so an unchanged frame is skipped; a pass during a
  // slide then leaves the panel where the animation put it.
  if (sheetFrame == oldFrame_) return;
  auto backdrop = bgView_.lock();
  auto panel = actionSheetView_.lock();
  if (!backdrop || !panel) return;

  const double width = bounds().width();
  const double height = bounds().height();
  const double rowWidth = width - 2 * kInset;
  backdrop->setFrame(bounds());

  // Top of the first row without a title; with one, the rows start at 40 + 5 = 45.
  double y0 = 28;
  if (auto label = titleLabel_.lock()) {
    label->setFrame({kInset, 0, rowWidth, kRowHeight});
    y0 = label->frame().maxY() + 5;
  }
  // With a title and two choices, the rows start at 45 and 95, the last ends at 135, and cancel
  // goes to 135 + 24 = 159. Without choices cancel takes the first row's place.
  double next = y0;
  for (std::size_t i = 0; i < otherBtns_.size(); ++i) {
    otherBtns_[i]->setFrame({kInset, y0 + kChoiceSpacing * static_cast<double>(i), rowWidth, kRowHeight});
    next = otherBtns_[i]->frame().maxY() + kCancelGap;
  }
  if (auto cancel = cancelBtn_.lock()) cancel->setFrame({kInset, next, rowWidth, kRowHeight});

  // The last subview is also the lowest, because the constructor adds them from top to bottom. In
  // the example above cancel ends at 199, so the panel is 199 + 23 = 222 high. A view added to the
  // panel later would change this result.
  const auto& parts = panel->subviews();
  const double panelHeight = parts.empty() ? 0 : parts.back()->frame().maxY() + kBottomPadding;
  const ui::Rect shown{0, height - panelHeight, width, panelHeight};
  backdrop->setAlpha(kBackdropAlpha);
  // An empty old frame marks the first layout: the panel is parked just below the bottom edge so
  // that the slide has a starting point.
  if (oldFrame_ == ui::Rect{}) {
    panel->setFrame({0, height, width, panelHeight});
    ui::animate(kShowSeconds, [&] { panel->setFrame(shown); });
  } else {
    panel->setFrame(shown);  // resized while shown: no second slide
  }
  oldFrame_ = sheetFrame;
}

void TqnActionSheet::btnDidClicked(ui::Control& sender) {
  // Dismissing can drop the parent's reference, so the sheet is kept alive until the delegate has
  // returned. The delegate is held weakly, and one that is gone is skipped.
  auto keep = shared_from_this();
  const long index = sender.tag();
  dismiss();
  if (auto listener = delegate_.lock()) listener->actionSheet(*this, index);
}

void TqnActionSheet::showInView(const std::shared_ptr<ui::View>& view) {
  if (!view) return;
  if (auto window = ui::Application::shared().keyWindow()) window->endEditing(true);
  setFrame(view->bounds());
  view->addSubview(shared_from_this());
  auto panel = actionSheetView_.lock();
  // A panel exactly at the bottom edge is where dismiss leaves it. With the frame unchanged
  // layoutSubviews would do nothing, so the slide is started here. A new sheet not yet laid out
  // has its panel at 0 and gets its slide from the first layout.
  if (panel && panel->frame().y() == bounds().height()) {
    if (auto backdrop = bgView_.lock()) backdrop->setAlpha(kBackdropAlpha);
    const ui::Rect shown{0, bounds().height() - panel->frame().height(), bounds().width(), panel->frame().height()};
    ui::animate(kShowSeconds, [&] { panel->setFrame(shown); });
  }
}

void TqnActionSheet::dismiss() {
  // The completion holds this reference, so the sheet lives until the animation has ended and it
  // has left its parent.
  auto self = shared_from_this();
  auto panel = actionSheetView_.lock();
  auto backdrop = bgView_.lock();
  ui::animate(
      kHideSeconds,
      [&] {
        if (panel) {
          ui::Rect gone = panel->frame();
          gone.origin.y = bounds().height();
          panel->setFrame(gone);
        }
        if (backdrop) backdrop->setAlpha(0);
      },
      [self](bool) { self->removeFromSuperview(); });
}
