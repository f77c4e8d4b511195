#pragma once

#include <memory>
#include <string>

#include "services/request/TqnRequestFeedback.h"

// What the request listeners show, in the application's own views: the
// loading view over the screen whose request runs (none for a request
// without a screen), and the transient texts of failures. The start-up
// hands it to the services.
class AppRequestFeedback final : public TqnRequestFeedback {
 public:
  std::shared_ptr<TqnLoadingIndicator> loadingView(const std::shared_ptr<ui::ViewController>& controller) override;
  // From any thread; shown on the main thread.
  void showOnlyText(const std::string& text) override;
};
