#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/base/BaseViewController.h"
#include "platform/ui/TextField.h"

// The parts the search screens put into their title bars.
namespace SearchTitleBar {

inline constexpr const char* kPlaceholder = "请输入您要搜索的关键字";
inline constexpr const char* kSearchTitle = "搜索";

// The search field between the back button and the right button: a rounded
// white field with a grey hint, 13-point text after a 12-point blank, added
// to the screen's bar. `widthInset` is what is taken off each side of the
// screen's width (the back button's right edge, less 15 on the keyword screens).
std::shared_ptr<ui::TextField> makeSearchField(BaseViewController& screen, double widthInset);
// The back button's right edge (80 when the screen has none).
double leftButtonRight(const BaseViewController& screen);

// The bar's right button as a titled button of `fontSize` whose tap calls `action`.
void makeRightButton(BaseViewController& screen, const std::string& title, double fontSize,
                     ui::ImagePtr image, std::function<void()> action);

// A list section header: the screen's background, a red bar on the left and a
// bold 14-point grey title.
std::shared_ptr<ui::View> makeSectionHeader(const std::string& title, double width, double height,
                                            const ui::Color& background);

}  // namespace SearchTitleBar
