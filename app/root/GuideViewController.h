#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

// The first launch's guide: four full-screen pages side by side. Only the
// last page reacts, to a tap: the first launch is over and the login block
// (set by the start-up) builds the main interface. There is no skip button.
// Main thread only.
class GuideViewController : public ui::ViewController, public ui::ScrollViewDelegate {
  UI_CLASS(GuideViewController, ViewController)

 public:
  void viewDidLoad() override;

  // The page pictures' names, made on first use.
  const std::vector<std::string>& images();
  void createUI();
  // The last page's tap.
  void tapClicked();

  const std::function<void()>& loginBlock() const { return loginBlock_; }
  void setLoginBlock(std::function<void()> block) { loginBlock_ = std::move(block); }
  const std::shared_ptr<ui::ScrollView>& scrollerView() const { return scrollerView_; }
  // The pages' image views, in order.
  const std::vector<std::shared_ptr<ui::ImageView>>& pages() const { return pages_; }

 private:
  std::shared_ptr<ui::ScrollView> scrollerView_;
  std::vector<std::string> images_;
  std::vector<std::shared_ptr<ui::ImageView>> pages_;
  std::function<void()> loginBlock_;
};
