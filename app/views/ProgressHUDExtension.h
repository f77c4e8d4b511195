#pragma once

#include <memory>
#include <string>

#include "platform/ui/ProgressHUD.h"

// The application's transient messages on the progress HUD: a short text, a
// text with a small picture, or a spinner with a text the caller hides. A
// null view means the key window. Main thread only.
namespace ProgressHUDExtension {

constexpr double kTextSeconds = 1.2;
constexpr double kImageSeconds = 1.0;

// A new HUD on the view, shown zooming in, removed when hidden; label font
// 15, margin 15, lifted 32 points in a view shorter than the screen. Null
// when there is no view and no key window.
std::shared_ptr<ui::ProgressHUD> createBaseHudWithView(std::shared_ptr<ui::View> view);
// A spinner with a text, until hidden.
std::shared_ptr<ui::ProgressHUD> showHUD(const std::string& text);
std::shared_ptr<ui::ProgressHUD> showHUD(const std::string& text, std::shared_ptr<ui::View> view);
void hideHUD();
void hideHUDInView(std::shared_ptr<ui::View> view);
// The text alone (font 14) on the view's top-most HUD or a new one, hidden
// after the interval; a later message restarts the time.
std::shared_ptr<ui::ProgressHUD> showOnlyText(const std::string& text);
std::shared_ptr<ui::ProgressHUD> showOnlyText(const std::string& text, std::shared_ptr<ui::View> view);
std::shared_ptr<ui::ProgressHUD> showOnlyText(const std::string& text, std::shared_ptr<ui::View> view,
                                              double seconds);
// `showHUD:image:`: the named picture above the text, hidden after the interval.
std::shared_ptr<ui::ProgressHUD> showHUDImage(const std::string& text, const std::string& imageName);
std::shared_ptr<ui::ProgressHUD> showHUDImage(const std::string& text, const std::string& imageName,
                                         std::shared_ptr<ui::View> view);
std::shared_ptr<ui::ProgressHUD> showHUDImage(const std::string& text, const std::string& imageName,
                                         std::shared_ptr<ui::View> view, double seconds);

}  // namespace ProgressHUDExtension
