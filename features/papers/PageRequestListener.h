#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "services/request/TqnWaitingDialogTaskListener.h"

// The listener of the request for `page` of a paged screen, whose page
// number is `pageNumber`: while the screen lives, `arrived` gets the reply.
// A failed next page puts the page number back (unless a newer request has
// moved it), so that the next pull-up asks for the same page again.
template <class Screen>
std::shared_ptr<TqnWaitingDialogTaskListener> pageRequestListener(
    const std::shared_ptr<Screen>& screen, std::int64_t Screen::*pageNumber, std::int64_t page,
    std::function<void(Screen&, std::int64_t page, const std::shared_ptr<QReqResultContext>& result)> arrived) {
  const std::weak_ptr<Screen> weak = screen;
  auto listener = TqnWaitingDialogTaskListener::listenerWithController(
      screen, [weak, page, arrived = std::move(arrived)](const std::shared_ptr<QReqResultContext>& result) {
        if (auto self = weak.lock()) arrived(*self, page, result);
      });
  listener->setFailedCallback(QReqTaskListener::bindToOwner(
      weak, [pageNumber, page](Screen& self, std::int64_t, const auto&, const auto&) {
        if (page > 0 && self.*pageNumber == page) --(self.*pageNumber);
      }));
  return listener;
}
