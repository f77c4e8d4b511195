#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/ViewController.h"

// A loading view over a screen while its request runs.
class TqnLoadingIndicator {
 public:
  virtual ~TqnLoadingIndicator() = default;
  virtual void show() = 0;
  virtual void dismiss() = 0;
};

// What the request listeners show the user. The services cannot know the
// application's views, so the application installs them at start; until it
// does, nothing is shown.
struct TqnRequestFeedback {
  // A loading view made for the controller (which may be null: the key window).
  std::function<std::shared_ptr<TqnLoadingIndicator>(const std::shared_ptr<ui::ViewController>&)> loadingView;
  // A transient text message.
  std::function<void(const std::string& text)> showOnlyText;

  static void install(TqnRequestFeedback feedback);
  static TqnRequestFeedback current();
};
