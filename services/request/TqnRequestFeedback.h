#pragma once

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

// What the request listeners show the user: the loading view of a
// waiting-dialog listener and the transient texts of failures (the code-105
// text included). The services cannot know the application's views, so
// this is an interface the application implements in app/ (the loading
// view and the transient messages live there) and hands to
// TqnServices::start; until then this default shows nothing. Main thread.
class TqnRequestFeedback {
 public:
  virtual ~TqnRequestFeedback() = default;
  // A loading view made for the controller (which may be null: the key
  // window); null shows none.
  virtual std::shared_ptr<TqnLoadingIndicator> loadingView(
      const std::shared_ptr<ui::ViewController>& controller);
  // A transient text message.
  virtual void showOnlyText(const std::string& text);

  // Null puts the default back.
  static void install(std::shared_ptr<TqnRequestFeedback> feedback);
  // Never null.
  static std::shared_ptr<TqnRequestFeedback> current();
};
