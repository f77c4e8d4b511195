/*
 * Lets the user enter a book's barcode by hand and opens the matching result screen. The controls
 * are built once, when the view loads; a tap on the button then reads the digits from the barcode
 * field, checks them against a fixed pattern and either shows a message or hands them on. The
 * result screen is made by name through the registry, so this code never constructs it directly.
 */
#include "features/search/code/InputCodeSearchViewController.h"

#include "app/ScreenRegistry.h"
#include "app/utils/ImageExtension.h"
#include "app/utils/StringExtension.h"
#include "features/search/code/CodeResultViewController.h"
#include "features/search/common/SearchLists.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

void InputCodeSearchViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  const ui::Size size = view()->bounds().size;
  fieldCode_ = std::make_shared<RVX_BarcodeTextField>(
      ui::Rect{15, ui::Screen::size().height * 0.22, size.width - 30, 35});
  view()->addSubview(fieldCode_);

  auto image = ui::Image::named("search_input_barcode");
  auto picture = std::make_shared<ui::ImageView>(image);
  // A picture that could not be loaded counts as size zero, so the frame stays valid and nothing
  // is read through a null image.
  const ui::Size imageSize = image ? image->size() : ui::Size{};
  picture->setFrame({(size.width - imageSize.width) / 2, (size.height - imageSize.height) / 2 + 20,
                     imageSize.width, imageSize.height});
  view()->addSubview(picture);

  searchButton_ = std::make_shared<ui::Button>(
      ui::ButtonType::Custom, ui::Rect{15, size.height * 0.782, size.width - 30, size.height * 0.074});
  searchButton_->setCornerRadius(6);
  searchButton_->setClipsToBounds(true);
  searchButton_->titleLabel()->setFont(ui::Font::boldSystemFont(20));
  searchButton_->setTitle(std::string("搜索"));
  searchButton_->setTitleColor(ui::Color::white());
  searchButton_->setBackgroundImage(ImageExtension::imageWithColor(ui::Color::rgb(238 / 255.0, 69 / 255.0, 69 / 255.0)));
  // The button is owned by this screen and keeps the block, so a strong capture would form a cycle
  // and the screen would never be freed.
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  searchButton_->addTarget(
      [weak](ui::Control&) {
        if (auto self = std::static_pointer_cast<InputCodeSearchViewController>(weak.lock())) self->searchBtnClick();
      },
      ui::ControlEvent::TouchUpInside);
  view()->addSubview(searchButton_);
}

void InputCodeSearchViewController::searchBtnClick() {
  const std::string text = fieldCode_->text();
  if (!validateBookBarcode(text)) {
    SearchLists::showText(kInvalidText);
    return;
  }
  // Logged only after the check, so rejected texts do not count as search requests.
  SearchLists::logEvent("3scan_input_search_request");
  auto result = ScreenRegistry::create<CodeResultViewController>(kResultScreen);
  auto navigation = navigationController();
  if (!result || !navigation) return;
  // Both values are set before the push, so they are in place when the navigation controller shows
  // the screen.
  result->setFromScanSearch(false);
  result->setCodeString(text);
  navigation->pushViewController(result, true);
}

// The anchors make the pattern cover the whole text: 9787 plus nine digits is 13 characters.
// 9787123456789 passes; 978712345678 is one digit short and 9780123456789 has another prefix, so
// both fail.
bool InputCodeSearchViewController::validateBookBarcode(const std::string& text) {
  return StringMeasure::validateWithRegex(text, "^9787[0-9]{9}$");
}
