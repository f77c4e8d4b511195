#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "features/search/common/SearchScreens.h"
#include "framework/Request/QHttpPostRequester.h"
#include "models/book/Books.h"
#include "models/book/TextbookVersions.h"
#include "models/community/AreasAndSchools.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/TableView.h"
#include "services/request/TqnSignedSender.h"
#include "services/request/TqnSigning.h"
#include "tests/app/ShellFixture.h"
#include "tests/app/StandInRequests.h"
#include "tests/peer/AppServer.h"
#include "tests/peer/Gate.h"
#include "tests/services/ServiceFixture.h"

namespace searchtest {

using nlohmann::json;

constexpr const char* kKey = "search-signing-key";
constexpr const char* kUuid = "1B4E28BA-2FA1-11D2-883F-0016D3CCA427";

// An answer as the servers send it.
inline json answerJson(std::int64_t id, const std::string& name, bool collected = false) {
  return {{"id", id},
          {"user_id", 7},
          {"nickname", "学霸小林"},
          {"book_name", name},
          {"create_time", "2015-09-01 08:30:00"},
          {"answer_type", 1},
          {"reprint_flag", collected}};
}

// `count` answers numbered from `first`.
inline json answersJson(int first, int count, const std::string& name = "数学") {
  json list = json::array();
  for (int i = 0; i < count; ++i) {
    list.push_back(answerJson(first + i, name + " 第" + std::to_string(first + i) + "册"));
  }
  return list;
}

// The search screens in the shell against a stand-in of the servers: the
// signed sender, the three requesters pointed at the stand-in, the network
// time known, and the screens registered. Every request has ended at its
// listener before the screens go.
class SearchFixture : public apptest::ShellFixture {
 protected:
  SearchFixture() : server_(kKey) {
    auto& settings = fnd::Settings::shared();
    settings.set(tqnsign::kSigningKeySetting, kKey);
    auto clock = d_.queue().sharedClock();
    server_.setClock([clock] { return clock->wallMillis(); });
    apptest::installSignedSending(netTime_, kUuid);

    auto manager = global_->reqManager();
    manager->add(TqnReqManager::kHttp, std::make_shared<QHttpPostRequester>(server_.mainUrl()));
    manager->add(TqnReqManager::kSearch, std::make_shared<QHttpPostRequester>(server_.searchUrl()));
    manager->setEnvironment(apptest::requestEnvironment(appData_, global_, kUuid));
    SearchScreens::registerScreens();
  }

  // Runs before any fixture's members go, so none of them dies under an action
  // still running (or one whose end the main thread has not seen yet).
  void TearDown() override { awaitActions(); }

  ~SearchFixture() override {
    awaitActions();
    apptest::uninstallSignedSending();
  }

  // The stand-in's action for the number, counted (apptest::CountedActions).
  void onAction(std::int64_t protocol, peer::AppServer::Action action) {
    server_.addAction(protocol, actions_.wrap(std::move(action)));
  }

  // Every request has ended at its listener and every action has returned,
  // before a fixture or a test lets go of what the actions touch.
  void awaitActions() { EXPECT_TRUE(d_.runUntil([&] { return tracker_.idle() && actions_.allEnded(); })); }

  // Signed in at the application and at the stand-in.
  std::shared_ptr<TqnUser> signInPupil() {
    auto user = signInAs("小明");
    server_.identity().signIn(kUuid, 42);
    return user;
  }

  // Waits until the stand-in has received `count` requests of the action
  // and every request has ended, running the main queue meanwhile.
  bool waitFor(std::int64_t protocol, std::size_t count) {
    const bool done = d_.runUntil([&] { return requestsOf(protocol).size() >= count && tracker_.idle(); });
    // An outcome is counted once it is posted; what it posted runs now.
    d_.runUntilIdle();
    return done;
  }
  std::vector<peer::AppRequest> requestsOf(std::int64_t protocol) const {
    return apptest::requestsOf(server_, protocol);
  }
  // The arguments of the last request of the action, as sent.
  json lastArgs(std::int64_t protocol) const {
    const auto found = requestsOf(protocol);
    return found.empty() ? json() : found.back().reqJson["args"];
  }

  // The reference lists of the configuration reply.
  void giveReferenceLists() {
    global_->gradeList =
        svctest::gradeList({{11, "一年级", 0}, {17, "七年级", 1}, {21, "高一", 2}, {31, "初一(五四制)", 3}});
    global_->subjectList = svctest::subjectList({{1, "语文"}, {2, "数学"}, {3, "英语"}});
    auto volumes = std::make_shared<TqnVolumesList>();
    const std::vector<std::tuple<std::int64_t, std::string, int>> volumeRows = {
        {101, "上册", 1}, {102, "下册", 1}, {301, "五四上", 3}, {401, "全一册", 4}};
    for (const auto& [id, name, type] : volumeRows) {
      auto volume = std::make_shared<TqnVolumes>();
      volume->setId(id);
      volume->setName(name);
      volume->setType(type);
      volumes->add(volume);
    }
    global_->volumesList = volumes;
    auto versions = std::make_shared<TqnBookVersionList>();
    for (const auto& [id, name] : std::vector<std::pair<std::string, std::string>>{{"5", "人教版"}, {"8", "北师大版"}}) {
      auto version = std::make_shared<TqnBookVersion>();
      version->setId(id);
      version->setName(name);
      versions->add(version);
    }
    global_->bookVersionList = versions;
  }

  // A screen of the registry pushed onto the only tab, the tab being a plain root screen.
  template <class T>
  std::shared_ptr<T> pushScreen(const std::string& className, const std::function<void(T&)>& setup = {}) {
    if (!tabs_) showTabs({std::make_shared<BaseViewController>()});
    auto screen = ScreenRegistry::create<T>(className);
    EXPECT_TRUE(screen) << className;
    if (!screen) return nullptr;
    if (setup) setup(*screen);
    navigation()->pushViewController(screen, true);
    settle();
    return screen;
  }

  svctest::RequestTracker tracker_;
  apptest::CountedActions actions_;
  peer::AppServer server_;
};

}  // namespace searchtest

namespace searchtest {

// A finger pulling the list up past its end and letting go at rest.
inline void pullUp(ui::testing::Driver& d, ui::TableView& table) {
  table.setContentOffset(table.maximumContentOffset());
  const ui::Rect frame = ui::testing::Driver::frameInWindow(table);
  const double x = frame.midX();
  d.drag({x, frame.maxY() - 40}, {x, frame.maxY() - 340}, {10, std::chrono::milliseconds(200),
                                                           std::chrono::milliseconds(0),
                                                           std::chrono::milliseconds(150)});
  d.advance(std::chrono::seconds(1));
}

// A finger pulling the list down from its top and letting go at rest.
inline void pullDown(ui::testing::Driver& d, ui::TableView& table) {
  table.setContentOffset(table.minimumContentOffset());
  const ui::Rect frame = ui::testing::Driver::frameInWindow(table);
  const double x = frame.midX();
  d.drag({x, frame.y() + 20}, {x, frame.y() + 320}, {10, std::chrono::milliseconds(200),
                                                     std::chrono::milliseconds(0),
                                                     std::chrono::milliseconds(150)});
  d.advance(std::chrono::seconds(1));
}

}  // namespace searchtest
