#include "app/views/ProgressHUDExtension.h"

#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace ProgressHUDExtension {
namespace {

std::shared_ptr<ui::View> orKeyWindow(std::shared_ptr<ui::View> view) {
  if (view) return view;
  return ui::Application::shared().keyWindow();
}

}  // namespace

std::shared_ptr<ui::ProgressHUD> createBaseHudWithView(std::shared_ptr<ui::View> view) {
  view = orKeyWindow(std::move(view));
  if (!view) return nullptr;
  auto hud = std::make_shared<ui::ProgressHUD>(*view);
  view->addSubview(hud);
  hud->setRemoveFromSuperViewOnHide(true);
  hud->setAnimationType(ui::ProgressHUDAnimation::ZoomIn);
  hud->setLabelFont(ui::Font::systemFont(15));
  hud->setMargin(15);
  if (view->bounds().height() != ui::Screen::size().height) hud->setYOffset(-32);
  hud->show(true);
  return hud;
}

std::shared_ptr<ui::ProgressHUD> showHUD(const std::string& text) { return showHUD(text, nullptr); }

std::shared_ptr<ui::ProgressHUD> showHUD(const std::string& text, std::shared_ptr<ui::View> view) {
  auto hud = createBaseHudWithView(std::move(view));
  if (hud) hud->setLabelText(text);
  return hud;
}

void hideHUD() { hideHUDInView(nullptr); }

void hideHUDInView(std::shared_ptr<ui::View> view) {
  view = orKeyWindow(std::move(view));
  if (view) ui::ProgressHUD::hideHUDForView(view, true);
}

std::shared_ptr<ui::ProgressHUD> showOnlyText(const std::string& text) { return showOnlyText(text, nullptr); }

std::shared_ptr<ui::ProgressHUD> showOnlyText(const std::string& text, std::shared_ptr<ui::View> view) {
  return showOnlyText(text, std::move(view), kTextSeconds);
}

std::shared_ptr<ui::ProgressHUD> showOnlyText(const std::string& text, std::shared_ptr<ui::View> view,
                                              double seconds) {
  view = orKeyWindow(std::move(view));
  if (!view) return nullptr;
  auto hud = ui::ProgressHUD::HUDForView(view);
  if (!hud) {
    hud = ui::ProgressHUD::showHUDAddedTo(view, true);
    hud->setRemoveFromSuperViewOnHide(true);
  }
  hud->setMode(ui::ProgressHUDMode::Text);
  hud->setLabelText(text);
  hud->setLabelFont(ui::Font::systemFont(14));
  hud->hide(true, seconds);
  return hud;
}

std::shared_ptr<ui::ProgressHUD> showHUDImage(const std::string& text, const std::string& imageName) {
  return showHUDImage(text, imageName, nullptr);
}

std::shared_ptr<ui::ProgressHUD> showHUDImage(const std::string& text, const std::string& imageName,
                                         std::shared_ptr<ui::View> view) {
  return showHUDImage(text, imageName, std::move(view), kImageSeconds);
}

std::shared_ptr<ui::ProgressHUD> showHUDImage(const std::string& text, const std::string& imageName,
                                         std::shared_ptr<ui::View> view, double seconds) {
  auto hud = createBaseHudWithView(std::move(view));
  if (!hud) return nullptr;
  hud->setMode(ui::ProgressHUDMode::CustomView);
  auto picture = std::make_shared<ui::ImageView>();
  picture->setImage(ui::Image::named(imageName));
  picture->sizeToFit();
  hud->setCustomView(picture);
  hud->setLabelText(text);
  hud->hide(true, seconds);
  return hud;
}

}  // namespace ProgressHUDExtension
