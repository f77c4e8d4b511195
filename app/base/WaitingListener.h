#pragma once

#include <memory>
#include <utility>

#include "framework/Request/QReqResultContext.h"
#include "platform/ui/ViewController.h"
#include "services/request/TqnWaitingDialogTaskListener.h"

// A listener that shows the loading view over `screen` while its request
// runs. On success `arrived` gets the screen as its own class (null once it
// is gone: the block holds it weakly) and the reply:
//   arrived(const std::shared_ptr<Screen>&, const std::shared_ptr<QReqResultContext>&)
template <class Screen, class Arrived>
std::shared_ptr<TqnWaitingDialogTaskListener> waitingListenerOf(Screen& screen, Arrived arrived) {
  const std::weak_ptr<ui::ViewController> weak = screen.weak_from_this();
  return TqnWaitingDialogTaskListener::listenerWithController(
      std::static_pointer_cast<ui::ViewController>(screen.shared_from_this()),
      [weak, arrived = std::move(arrived)](const std::shared_ptr<QReqResultContext>& result) {
        arrived(std::static_pointer_cast<Screen>(weak.lock()), result);
      });
}
