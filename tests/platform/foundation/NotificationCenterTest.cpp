#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/MainQueue.h"
#include "platform/foundation/NotificationCenter.h"

namespace {

struct Sender {
  int id = 0;
};

TEST(NotificationCenterTest, ObserversMatchByNameAndObject) {
  fnd::NotificationCenter center;
  auto a = std::make_shared<Sender>();
  auto b = std::make_shared<Sender>();
  std::vector<std::string> log;
  center.addObserver("Changed", [&](const fnd::Notification& n) { log.push_back("any " + n.name()); });
  center.addObserver("Changed", a.get(), [&](const fnd::Notification& n) {
    log.push_back("a");
    EXPECT_EQ(n.object<Sender>(), a);
    EXPECT_EQ(*n.value<int>("count"), 3);
    EXPECT_EQ(n.value<std::string>("count"), nullptr);  // wrong type: none
    EXPECT_EQ(n.value<int>("missing"), nullptr);
  });
  center.addObserver("", [&](const fnd::Notification& n) { log.push_back("all " + n.name()); });

  center.post("Changed", a, {{"count", 3}});
  center.post("Changed", b);
  center.post("Other");
  EXPECT_EQ(log, (std::vector<std::string>{"any Changed", "a", "all Changed", "any Changed", "all Changed",
                                           "all Other"}));
}

TEST(NotificationCenterTest, RemovedObserversAreNotCalledEvenMidDelivery) {
  fnd::NotificationCenter center;
  int first = 0, second = 0;
  fnd::NotificationCenter::Token secondToken = 0;
  center.addObserver("N", [&](const fnd::Notification&) {
    ++first;
    center.removeObserver(secondToken);
  });
  secondToken = center.addObserver("N", [&](const fnd::Notification&) { ++second; });
  center.post("N");
  center.post("N");
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, 0);
  center.removeObserver(12345);  // unknown: ignored
  {
    fnd::ObserverRegistration registration(
        center, center.addObserver("N", [&](const fnd::Notification&) { ++second; }));
    center.post("N");
  }
  center.post("N");
  EXPECT_EQ(second, 1);
  EXPECT_EQ(center.observerCount(), 1u);
}

TEST(NotificationCenterTest, PostsFromOtherThreadsArriveOnTheMainQueue) {
  fnd::ScopedMainQueue main;
  auto center = std::make_shared<fnd::NotificationCenter>();
  std::thread::id heardOn;
  int heard = 0;
  center->addObserver("Done", [&](const fnd::Notification&) {
    heardOn = std::this_thread::get_id();
    ++heard;
  });
  std::thread([&] { center->post("Done"); }).join();
  EXPECT_EQ(heard, 0);
  main->runUntilIdle();
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(heardOn, std::this_thread::get_id());

  // A centre gone before the delivery runs delivers nothing.
  std::thread([&] { center->post("Done"); }).join();
  center.reset();
  main->runUntilIdle();
  EXPECT_EQ(heard, 1);
}

TEST(NotificationCenterTest, ScopedDefaultCentreIsFreshAndPutBack) {
  auto& outer = fnd::NotificationCenter::defaultCenter();
  {
    fnd::ScopedNotificationCenter scoped;
    EXPECT_EQ(&fnd::NotificationCenter::defaultCenter(), &*scoped);
    EXPECT_NE(&fnd::NotificationCenter::defaultCenter(), &outer);
  }
  EXPECT_EQ(&fnd::NotificationCenter::defaultCenter(), &outer);
}

}  // namespace
