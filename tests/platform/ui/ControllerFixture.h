#pragma once

// Shared by the controller tests: a controller that writes its callbacks into
// a log ("A.viewWillAppear"), and a shown window on virtual time.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/MainQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace uitest {

using Log = std::vector<std::string>;

class LoggedController : public ui::ViewController {
  UI_CLASS(LoggedController, ViewController)

 public:
  LoggedController(std::string name, Log& log) : name_(std::move(name)), log_(&log) {}
  const std::string& name() const { return name_; }
  bool logLayout = false;

  void viewDidLoad() override { write("viewDidLoad"); }
  void viewWillAppear(bool) override { write("viewWillAppear"); }
  void viewDidAppear(bool) override { write("viewDidAppear"); }
  void viewWillDisappear(bool) override { write("viewWillDisappear"); }
  void viewDidDisappear(bool) override { write("viewDidDisappear"); }
  void viewWillLayoutSubviews() override {
    if (logLayout) write("viewWillLayoutSubviews");
  }
  void viewDidLayoutSubviews() override {
    if (logLayout) write("viewDidLayoutSubviews");
  }
  void didReceiveMemoryWarning() override { write("didReceiveMemoryWarning"); }
  void willMoveToParentViewController(const std::shared_ptr<ui::ViewController>& parent) override {
    write(parent ? "willMoveToParent" : "willMoveToNil");
  }
  void didMoveToParentViewController(const std::shared_ptr<ui::ViewController>& parent) override {
    write(parent ? "didMoveToParent" : "didMoveToNil");
  }

  void write(const std::string& what) { log_->push_back(name_ + "." + what); }

 private:
  std::string name_;
  Log* log_;
};

// Only the appearance entries (the four view... calls), in order.
inline Log appearanceOnly(const Log& log) {
  Log out;
  for (const auto& line : log) {
    if (line.find("Appear") != std::string::npos || line.find("Disappear") != std::string::npos)
      out.push_back(line);
  }
  return out;
}

class ControllerTest : public testing::Test {
 protected:
  std::shared_ptr<LoggedController> make(const std::string& name) {
    return std::make_shared<LoggedController>(name, log_);
  }
  // The controller as the root of a key window, appeared; the log starts empty.
  void show(const std::shared_ptr<ui::ViewController>& root) {
    app_->setRootViewController(window_, root);
    app_->makeKeyAndVisible(window_);
    main_->runUntilIdle();
    log_.clear();
  }
  void advance(double seconds) {
    main_->advance(std::chrono::round<fnd::Duration>(std::chrono::duration<double>(seconds)));
  }
  Log take() {
    Log out;
    out.swap(log_);
    return out;
  }

  fnd::ScopedMainQueue main_;
  ui::ScopedApplication app_;
  std::shared_ptr<ui::Window> window_ = std::make_shared<ui::Window>(ui::Screen::bounds());
  Log log_;
};

}  // namespace uitest
