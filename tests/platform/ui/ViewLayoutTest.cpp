#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/MainQueue.h"
#include "platform/ui/View.h"

namespace {

using ui::Rect;
using ui::View;

// Records each layout pass into a shared log.
class LoggingView : public View {
 public:
  LoggingView(std::string name, std::vector<std::string>& log)
      : View(Rect{0, 0, 100, 100}), name_(std::move(name)), log_(log) {}
  std::function<void()> onLayout;

  void layoutSubviews() override {
    log_.push_back(name_);
    if (onLayout) onLayout();
  }
  ui::Size sizeThatFits(ui::Size) const override { return {42, 17}; }

 private:
  std::string name_;
  std::vector<std::string>& log_;
};

class ViewLayoutTest : public testing::Test {
 protected:
  ViewLayoutTest() {
    root_->addSubview(child_);
    child_->addSubview(grandchild_);
    main_->runUntilIdle();
    log_.clear();
  }
  std::shared_ptr<LoggingView> make(const std::string& name) {
    return std::make_shared<LoggingView>(name, log_);
  }

  fnd::ScopedMainQueue main_;
  std::vector<std::string> log_;
  std::shared_ptr<LoggingView> root_ = make("root");
  std::shared_ptr<LoggingView> child_ = make("child");
  std::shared_ptr<LoggingView> grandchild_ = make("grandchild");
};

TEST_F(ViewLayoutTest, WhatMarksAViewForLayout) {
  struct Case {
    const char* name;
    std::function<void()> change;
    std::vector<std::string> laidOut;
  } cases[] = {
      {"same frame", [&] { child_->setFrame(child_->frame()); }, {}},
      {"moved only",
       [&] {
         child_->setFrame({5, 5, 100, 100});
       },
       {}},
      {"resized",
       [&] {
         child_->setFrame({5, 5, 50, 100});
       },
       {"child"}},
      {"bounds resized",
       [&] {
         grandchild_->setBounds({0, 0, 10, 10});
       },
       {"grandchild"}},
      {"scrolled",
       [&] {
         child_->setBounds({0, 40, 50, 100});
       },
       {}},
      {"subview added", [&] { child_->addSubview(make("new")); }, {"child", "new"}},
      {"subview removed", [&] { grandchild_->removeFromSuperview(); }, {"child"}},
      {"asked for", [&] { root_->setNeedsLayout(); }, {"root"}},
  };
  for (const auto& c : cases) {
    c.change();
    EXPECT_TRUE(log_.empty()) << c.name << ": layout waits for the end of the turn";
    main_->runUntilIdle();
    EXPECT_EQ(log_, c.laidOut) << c.name;
    log_.clear();
  }
}

TEST_F(ViewLayoutTest, OncePerTurnParentsFirst) {
  main_->post([&] {
    grandchild_->setNeedsLayout();
    child_->setFrame({0, 0, 10, 10});
    root_->setNeedsLayout();
    grandchild_->setNeedsLayout();
  });
  main_->post([&] { child_->setNeedsLayout(); });  // same turn
  main_->runUntilIdle();
  EXPECT_EQ(log_, (std::vector<std::string>{"root", "child", "grandchild"}));
  EXPECT_FALSE(child_->needsLayout());
}

TEST_F(ViewLayoutTest, ParentLayoutThatResizesChildrenLaysThemOutInTheSamePass) {
  root_->onLayout = [&] { child_->setFrame({0, 0, 30, 30}); };
  root_->setNeedsLayout();
  main_->runUntilIdle();
  EXPECT_EQ(log_, (std::vector<std::string>{"root", "child"}));
  log_.clear();
  // The next pass sets the same frame: nothing further.
  root_->setNeedsLayout();
  main_->runUntilIdle();
  EXPECT_EQ(log_, (std::vector<std::string>{"root"}));
}

TEST_F(ViewLayoutTest, LayoutIfNeededRunsAtOnceAndOnlyOnce) {
  child_->setNeedsLayout();
  grandchild_->setFrame({0, 0, 1, 1});
  child_->layoutIfNeeded();
  EXPECT_EQ(log_, (std::vector<std::string>{"child", "grandchild"}));
  main_->runUntilIdle();
  EXPECT_EQ(log_.size(), 2u);
  // Not marked: nothing to do.
  root_->layoutIfNeeded();
  EXPECT_EQ(log_.size(), 2u);
}

TEST_F(ViewLayoutTest, LayoutMayRemoveTheViewBeingLaidOut) {
  child_->onLayout = [self = child_.get()] { self->removeFromSuperview(); };
  child_->setNeedsLayout();
  std::weak_ptr<View> weak = child_;
  child_.reset();
  main_->runUntilIdle();
  // Losing a subview marks the root again, for the next turn.
  EXPECT_EQ(log_, (std::vector<std::string>{"child", "root"}));
  EXPECT_TRUE(weak.expired());
  EXPECT_TRUE(root_->subviews().empty());
}

TEST_F(ViewLayoutTest, EachTestQueueGetsItsOwnPass) {
  // Marks left on an earlier queue do not stop a fresh queue's pass.
  child_->setNeedsLayout();
  {
    fnd::ScopedMainQueue fresh;
    grandchild_->setNeedsLayout();
    fresh->runUntilIdle();
    EXPECT_EQ(log_, (std::vector<std::string>{"child", "grandchild"}));
  }
}

TEST_F(ViewLayoutTest, SizeToFitKeepsTheOrigin) {
  child_->setFrame({7, 8, 100, 100});
  child_->sizeToFit();
  EXPECT_EQ(child_->frame(), (Rect{7, 8, 42, 17}));
  auto plain = std::make_shared<View>(Rect{1, 2, 3, 4});
  EXPECT_EQ(plain->sizeThatFits({100, 100}), (ui::Size{3, 4}));
}

}  // namespace
