/*
 * Builds the views the upload screens have in common and opens the option list, keeping no state
 * of its own. The list, the rows and the prompt are handed back for the caller to place, while the
 * footer and the bottom button are attached here. A button keeps its callback as long as it lives,
 * so a screen should capture itself weakly in it, or the screen and its views keep each other
 * alive.
 */
#include "features/uploads/UploadForm.h"

#include "app/ScreenRegistry.h"
#include "app/utils/ImageExtension.h"
#include "app/utils/Rgb.h"
#include "features/uploads/SelectInfoListViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

namespace UploadForm {

std::shared_ptr<ui::TableView> makeTable(BaseViewController& form) {
  const double bar = BaseViewController::navigationBarHeight();
  // Ends at the bottom of the form's view: with a view 667 high and a bar of 64, the list starts
  // at 64 and is 603 high.
  auto table = std::make_shared<ui::TableView>(
      ui::Rect{0, bar, ui::Screen::size().width, form.view()->bounds().height() - bar}, ui::TableViewStyle::Grouped);
  table->setBackgroundColor(rgb(247, 247, 247));
  table->setRowHeight(50);
  // The form must be owned by a shared_ptr and implement both table interfaces; a missing one
  // makes the cast give null, and the list is left without that role.
  auto self = form.shared_from_this();
  table->setDelegate(std::dynamic_pointer_cast<ui::TableViewDelegate>(self));
  table->setDataSource(std::dynamic_pointer_cast<ui::TableViewDataSource>(self));
  return table;
}

// `next` is called without a check, so it must not be empty: an empty std::function throws when
// the button is tapped.
void addNextFooter(ui::TableView& table, const std::string& title, std::function<void()> next) {
  const double W = ui::Screen::size().width;
  auto footer = std::make_shared<ui::View>(ui::Rect{0, 0, W, 100});
  auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom, ui::Rect{14, 60, W - 28, 40});
  button->setTitle(title);
  button->titleLabel()->setFont(ui::Font::systemFont(15));
  button->setBackgroundImage(ImageExtension::imageWithColor(rgb(238, 69, 69)));
  button->setCornerRadius(5);
  // The red is a background image, so it needs clipping to follow the rounded corners.
  button->setClipsToBounds(true);
  button->addTarget([next = std::move(next)](ui::Control&) { next(); }, ui::ControlEvent::TouchUpInside);
  footer->addSubview(button);
  table.setTableFooterView(footer);
}

// A reused row still carries the texts of its last use, so the caller must set them again; fonts
// and colours are set only on a new row.
std::shared_ptr<ui::TableViewCell> dequeueRow(ui::TableView& table, const char* identifier, bool* made) {
  auto cell = table.dequeueReusableCell(identifier);
  // Set before the new row is made, while an empty `cell` still tells the two cases apart.
  if (made) *made = !cell;
  if (!cell) {
    cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1, identifier);
    cell->textLabel()->setFont(ui::Font::systemFont(15));
    cell->textLabel()->setTextColor(rgb(38, 38, 38));
    cell->detailTextLabel()->setFont(ui::Font::systemFont(14));
    cell->detailTextLabel()->setTextColor(rgb(83, 83, 83));
  }
  return cell;
}

// Does nothing when the list can't be created or the form is in no navigation. Title, model and
// type are all set before the push, so the list has them when it appears.
void openOptions(BaseViewController& form, const std::string& title, std::shared_ptr<UploadInfoModel> model,
                 std::uint64_t type) {
  auto list = ScreenRegistry::create<SelectInfoListViewController>(SelectInfoListViewController::kClassName);
  auto navigation = form.navigationController();
  if (!list || !navigation) return;
  list->setTitle(title);
  list->setInfoModel(std::move(model));
  list->setType(type);
  navigation->pushViewController(list, true);
}

// The frame isn't fitted to the text, so the caller has to give one high enough for the lines it
// expects.
std::shared_ptr<ui::Label> makePrompt(const ui::Rect& frame, const std::string& text) {
  auto label = std::make_shared<ui::Label>(frame);
  label->setText(text);
  label->setFont(ui::Font::systemFont(16));
  label->setTextColor(ui::Color::gray(0.5));
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setNumberOfLines(0);
  return label;
}

void addBottomNextButton(ui::View& view, const std::string& title, double height, std::function<void()> next) {
  const ui::Size screen = ui::Screen::size();
  const double w = screen.width;
  // Placed by the screen's height, not the view's, so the view should cover the screen. On a
  // screen 568 high with a height of 38, the button runs from 492 to 530.
  auto button =
      std::make_shared<ui::Button>(ui::ButtonType::Custom, ui::Rect{10, screen.height - 2 * height, w - 20, height});
  button->setTitle(title);
  button->setBackgroundImage(ImageExtension::imageWithColor(rgb(238, 69, 69)));
  button->setCornerRadius(w / 320 * 4);
  button->setClipsToBounds(true);
  button->addTarget([next = std::move(next)](ui::Control&) { next(); }, ui::ControlEvent::TouchUpInside);
  view.addSubview(button);
}

}  // namespace UploadForm
