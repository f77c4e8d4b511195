/*
 * Builds a paged row of full-screen pictures and leaves it by a tap on the last one. viewDidLoad
 * calls createUI, which lays out one image view per name from images() and hangs the tap
 * recognizer on the final page. That tap reaches tapClicked, which stores that the first launch is
 * over and then runs the login block.
 */
#include "app/root/GuideViewController.h"

#include "app/base/BaseViewController.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Screen.h"
#include "services/storage/TqnAppData.h"

void GuideViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  createUI();
}

const std::vector<std::string>& GuideViewController::images() {
  if (images_.empty()) images_ = {"guide_launch01", "guide_launch02", "guide_launch03", "guide_launch04"};
  return images_;
}

void GuideViewController::createUI() {
  const ui::Rect screen = ui::Screen::bounds();
  const double W = screen.width();
  const double H = screen.height();
  const auto& names = images();
  scrollerView_ = std::make_shared<ui::ScrollView>(screen);
  scrollerView_->setDelegate(std::dynamic_pointer_cast<ui::ScrollViewDelegate>(shared_from_this()));
  // Four pages on a 320 wide screen give a content width of 1280; the height of 0 leaves nothing
  // to scroll vertically.
  scrollerView_->setContentSize({W * static_cast<double>(names.size()), 0});
  scrollerView_->setPagingEnabled(true);
  scrollerView_->setShowsHorizontalScrollIndicator(false);
  scrollerView_->setShowsVerticalScrollIndicator(false);
  scrollerView_->setBounces(false);
  view()->addSubview(scrollerView_);

  pages_.clear();
  for (std::size_t i = 0; i < names.size(); ++i) {
    auto page = std::make_shared<ui::ImageView>(ui::Rect{static_cast<double>(i) * W, 0, W, H});
    page->setImage(ui::Image::named(names[i]));
    // The first page is the launch's first frame: its picture is made ready
    // while the rest of the launch goes on.
    if (i == 0) ui::prepareForDrawing(page->image());
    page->setContentMode(ui::ContentMode::ScaleAspectFit);
    page->setUserInteractionEnabled(true);
    scrollerView_->addSubview(page);
    pages_.push_back(page);
  }
  if (pages_.empty()) return;
  // The controller owns the page and the page its recognizer, so a strong capture would form a
  // cycle that keeps the screen alive.
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  pages_.back()->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& tap) {
    auto self = std::static_pointer_cast<GuideViewController>(weak.lock());
    if (self && tap.state() == ui::GestureRecognizer::State::Recognized) self->tapClicked();
  }));
}

void GuideViewController::tapClicked() {
  // Replacing the root can drop the last outside reference to this screen, so it holds itself
  // until the block returns.
  auto self = shared_from_this();
  if (auto data = BaseViewController::appData()) data->setIsFirstLaunch(false);
  // The block replaces this screen as the window's root.
  if (auto block = loginBlock_) block();
}
