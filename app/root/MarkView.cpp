/*
 * Lays out a rating card by hand over a dimmed full-screen cover and passes the user's answer on.
 * The constructor builds the two texts and the three buttons, whose tags identify the answers. A
 * tap finds its way from the button up to the enclosing prompt and into btnDidClicked, which needs
 * a living delegate before it records, reports and closes.
 */
#include "app/root/MarkView.h"

#include "app/base/BaseViewController.h"
#include "app/utils/ViewExtension.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "services/storage/TqnAppData.h"

namespace {

const ui::Color kMarkTitleColor = ui::Color::hex(0x333333);
const ui::Color kTextColor = ui::Color::hex(0x7F7F7F);
const ui::Color kRed = ui::Color::rgb(238 / 255.0, 69 / 255.0, 69 / 255.0);

std::shared_ptr<ui::Label> label(const ui::Rect& frame, const std::string& text, double size, const ui::Color& color) {
  auto l = std::make_shared<ui::Label>(frame);
  l->setText(text);
  l->setFont(ui::Font::systemFont(size));
  l->setTextColor(color);
  l->setTextAlignment(ui::TextAlignment::Center);
  l->setNumberOfLines(0);
  return l;
}

}  // namespace

std::shared_ptr<MarkView> MarkView::loadFromNib() { return std::make_shared<MarkView>(); }

MarkView::MarkView() : ui::View(ui::Screen::bounds()) {
  setBackgroundColor(ui::Color::black().withAlpha(0.5));
  const double W = bounds().width();
  const double cardWidth = W - 60;
  const double cardHeight = 250;
  // On a 375 x 667 screen the card is 315 wide with 30 left on either side, and its top is at (667
  // - 250) / 2 = 208.5.
  auto card = std::make_shared<ui::View>(ui::Rect{30, (bounds().height() - cardHeight) / 2, cardWidth, cardHeight});
  card->setBackgroundColor(ui::Color::white());
  card->setCornerRadius(6);
  card->setClipsToBounds(true);
  addSubview(card);
  card->addSubview(label({0, 20, cardWidth, 24}, "喜欢题舟学伴吗？", 18, kMarkTitleColor));
  card->addSubview(label({20, 50, cardWidth - 40, 40}, "给我们一个评价吧，你的鼓励是我们前进的动力", 13, kTextColor));

  struct Answer {
    int tag;
    const char* title;
    bool primary;
  };
  const Answer answers[] = {{kPraiseTag, "五星好评", true}, {kComplainTag, "我要吐槽", false}, {kLaterTag, "以后再说", false}};
  // With a step of 46 the buttons start at 104, 150 and 196; each is 38 tall, leaving gaps of 8
  // and ending at 234 inside the 250 high card.
  double y = 104;
  for (const auto& answer : answers) {
    auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom, ui::Rect{20, y, cardWidth - 40, 38});
    button->setTag(answer.tag);
    button->setTitle(std::string(answer.title));
    button->titleLabel()->setFont(ui::Font::systemFont(15));
    button->setCornerRadius(5);
    button->setClipsToBounds(true);
    if (answer.primary) {
      button->setBackgroundColor(kRed);
      button->setTitleColor(ui::Color::white());
    } else {
      button->setBorderWidth(0.5);
      button->setBorderColor(ui::Color::gray(0.667));
      button->setTitleColor(ui::Color::gray(0.4));
    }
    // The handler captures nothing and looks the prompt up from the sender, so the buttons hold no
    // reference back to the view that owns them.
    button->addTarget(
        [](ui::Control& sender) {
          if (auto view = ViewExtension::ancestorOfKind<MarkView>(sender)) {
            view->btnDidClicked(static_cast<ui::Button&>(sender));
          }
        },
        ui::ControlEvent::TouchUpInside);
    card->addSubview(button);
    buttons_.push_back(button);
    y += 46;
  }
}

void MarkView::btnDidClicked(ui::Button& button) {
  auto delegate = delegate_.lock();
  if (!delegate) return;
  // The delegate or the removal may release the last outside owner, so the prompt keeps itself
  // alive to the end of the method.
  auto self = shared_from_this();
  // Every answer counts as having appraised, the "以后再说" button included, and the flag is set
  // before the delegate runs.
  if (auto data = BaseViewController::appData()) data->setHasUserAppraisedApp(true);
  delegate->markViewBtnDidClicked(button.tag());
  removeFromSuperview();
}
