/*
 * Builds a full-frame paging guide and puts it on the key window. The constructor makes the scroll
 * view; showPrompt fills it with one image page per name, side by side, and attaches the overlay
 * last. A tap on the final page runs handleTap, which stores the seen flags and removes the
 * overlay.
 */
#include "app/views/ScrollPromptView.h"

#include "app/base/BaseViewController.h"
#include "app/utils/ViewExtension.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Window.h"
#include "services/storage/TqnAppData.h"

ScrollPromptView::ScrollPromptView(const ui::Rect& frame) : View(frame) {
  auto pages = std::make_shared<ui::ScrollView>(frame);
  pages->setPagingEnabled(true);
  pages->setBounces(false);
  pages->setShowsHorizontalScrollIndicator(false);
  addSubview(pages);
  scrollView_ = pages;
}

void ScrollPromptView::showPrompt(const std::vector<std::string>& names) {
  auto pages = scrollView_.lock();
  auto window = ui::Application::shared().keyWindow();
  if (!pages || !window || names.empty()) return;
  // Placed again now that the overlay is shared: the scroll view's own
  // recognisers join only a tree whose views are held by shared pointers.
  pages->removeFromSuperview();
  addSubview(pages);
  const double w = bounds().width();
  const double h = bounds().height();
  for (std::size_t i = 0; i < names.size(); ++i) {
    auto page = std::make_shared<ui::ImageView>(ui::Rect{static_cast<double>(i) * w, 0, w, h});
    page->setUserInteractionEnabled(true);
    page->setImage(ui::Image::named(names[i]));
    pages->addSubview(page);
    if (i + 1 == names.size()) {
      page->addGestureRecognizer(
          std::make_shared<ui::TapGestureRecognizer>([](ui::GestureRecognizer& recognizer) {
            auto view = recognizer.view();
            // The guide is looked up from the tapped page, not captured, so the recogniser holds
            // no reference back to its owner.
            if (auto guide = view ? ViewExtension::ancestorOfKind<ScrollPromptView>(*view) : nullptr)
              guide->handleTap();
          }));
    }
  }
  // Three pages on a 375-point overlay give a width of 1125; the zero height leaves nothing to
  // scroll vertically.
  pages->setContentSize({w * static_cast<double>(names.size()), 0});
  window->addSubview(shared_from_this());
}

void ScrollPromptView::handleTap() {
  if (auto data = BaseViewController::appData()) {
    data->setHasGoodsDetailGuide(true);
    data->setHasAnswerGuide(true);
  }
  // The window may hold the last shared reference, so one is kept until removal returns.
  auto keep = shared_from_this();
  removeFromSuperview();
}
