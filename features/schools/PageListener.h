#pragma once

#include <cstdint>
#include <memory>

#include "framework/Request/QCommContext.h"
#include "framework/Request/QReqTaskListener.h"
#include "platform/ui/ViewController.h"
#include "services/request/TqnWaitingDialogTaskListener.h"

namespace SchoolScreens {

// The listener of a paged list's request for the screen's current page (its
// `pageMember`): result 0, as a `List`, goes to `(screen.*arrived)(page,
// list)` while the screen lives. A failed next page steps the page back, so
// that the next pull-up asks for it again.
template <class List, class Screen, class Arrived>
std::shared_ptr<TqnWaitingDialogTaskListener> pageListener(Screen& screen, std::int64_t Screen::*pageMember,
                                                          Arrived arrived) {
  std::weak_ptr<ui::ViewController> weak = screen.weak_from_this();
  const std::int64_t page = screen.*pageMember;
  auto listener = TqnWaitingDialogTaskListener::listenerWithController(
      screen.shared_from_this(), [weak, page, arrived](const std::shared_ptr<QReqResultContext>& result) {
        auto list = result->getModelArg(0, std::make_shared<List>());
        if (auto self = std::static_pointer_cast<Screen>(weak.lock())) ((*self).*arrived)(page, list);
      });
  listener->setFailedCallback(QReqTaskListener::bindToOwner(
      weak, [page, pageMember](ui::ViewController& owner, std::int64_t, const auto&, const auto&) {
        auto& self = static_cast<Screen&>(owner);
        if (page > 0 && self.*pageMember == page) --(self.*pageMember);
      }));
  return listener;
}

}  // namespace SchoolScreens
