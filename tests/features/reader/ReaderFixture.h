#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/models/ZoneReadingContext.h"
#include "features/reader/ReaderViewController.h"
#include "framework/Request/AQRequester.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextMeasurer.h"
#include "services/request/TqnNetTime.h"
#include "services/request/TqnReqManager.h"
#include "services/request/TqnServerConfig.h"
#include "services/request/TqnSignedSender.h"
#include "services/request/TqnSigning.h"
#include "tests/app/ShellFixture.h"
#include "tests/peer/AppServer.h"
#include "tests/peer/ImageServer.h"

namespace readertest {

constexpr const char* kRequestKey = "0123456789abcdef";
constexpr const char* kCdnKey = "test-cdn-key";
constexpr const char* kUuid = "6F9619FF-8B86-D011-B42D-00C04FC964FF";

// The stand-ins start before the shell, so the global state it makes reads
// their addresses from the settings.
struct ReaderServers : apptest::StandInServers {
  ReaderServers() : StandInServers(kRequestKey, kCdnKey) {}
};

// A picture of one colour, as the image server sends it.
inline std::string pngOf(std::uint32_t rgb, ui::Size size = {64, 114}) {
  const auto bytes = ui::encodePng(*ui::Image::withColor(ui::Color::hex(rgb), size, 1));
  return {bytes.begin(), bytes.end()};
}

// The shell with the reader's servers: requests go to the stand-in (signed,
// as user 42 once signIn), page pictures come from the image server, signed.
class ReaderFixture : public ReaderServers, public apptest::ShellFixture {
 protected:
  ReaderFixture() {
    ReaderViewController::registerScreen();
    global_->setCdnKey(kCdnKey);
    TqnNetTime::setShared(netTime_);
    TqnSignedSender::Environment env;
    env.macCode = [] { return std::string(kUuid); };
    TqnSignedSender::setEnvironment(env);
    TqnSignedSender::install();
    auto manager = global_->reqManager();
    manager->add(TqnReqManager::kHttp, std::make_shared<QHttpPostRequester>(app.mainUrl()));
    TqnReqManager::Environment reqEnv;
    reqEnv.userIdText = [data = appData_] { return data->userId().value_or(std::string()); };
    reqEnv.user = []() -> QModelPtr { return nullptr; };
    reqEnv.idfaCode = [] { return std::optional<std::string>("IDFA-1"); };
    reqEnv.macCode = [] { return std::string(kUuid); };
    reqEnv.shortVersion = [] { return std::string("3.2"); };
    manager->setEnvironment(reqEnv);
    auto clock = d_.queue().sharedClock();
    images.setClock([clock] { return clock->wallMillis(); });
    app.setClock([clock] { return clock->wallMillis(); });
  }

  ~ReaderFixture() override {
    d_.window()->cancelAllTouches();
    d_.runUntilIdle();
    TqnSignedSender::setEnvironment({});
    TqnNetTime::setShared(nullptr);
  }

  void signInAt(std::int64_t id = 42) {
    signIn(std::to_string(id));
    app.identity().signIn(kUuid, id);
  }

  // Page n of the stand-in's zone answers ("p<n>.png"), one colour each.
  void addPages(int count) {
    for (int i = 1; i <= count; ++i) {
      images.addImage("/zone/answer/p" + std::to_string(i) + ".png",
                      pngOf(0x3050A0 + static_cast<std::uint32_t>(i) * 0x0A1000));
    }
  }

  // A zone answer of `count` pages p1.png ... (none when count is negative).
  static std::shared_ptr<ZoneSelfAnswer> answer(int count, std::int64_t id = 7001) {
    auto a = std::make_shared<ZoneSelfAnswer>();
    a->setId(id);
    a->setUserId(99);
    a->setAnswerType(0);
    a->setBookName("数学 七年级 上册");
    a->setSubjectId(2);
    if (count >= 0) {
      auto list = std::make_shared<ZoneAnswerPathList>();
      for (int i = 1; i <= count; ++i) {
        auto page = std::make_shared<ZoneAnswerPath>();
        page->setAnswerImg("p" + std::to_string(i) + ".png");
        list->add(page);
      }
      a->setSubAnswerPathList(list);
    }
    return a;
  }

  // The reader pushed on a one-tab shell's navigation, settled.
  std::shared_ptr<ReaderViewController> openReader(const std::shared_ptr<ZoneSelfAnswer>& a) {
    if (!tabs_) showTabs({std::make_shared<BaseViewController>()});
    auto reader = ScreenRegistry::create<ReaderViewController>("ReaderViewController");
    reader->setModel(a);
    navigation()->pushViewController(reader, true);
    settle();
    d_.runUntilIdle();
    return reader;
  }

  // Runs the queue until the stand-in has `count` requests of `protocol`.
  bool waitForRequests(std::int64_t protocol, std::size_t count = 1) {
    return d_.runUntil([&] {
      std::size_t n = 0;
      for (const auto& r : app.requests()) n += r.protocol == protocol ? 1 : 0;
      return n >= count;
    });
  }
  std::vector<peer::AppRequest> requestsOf(std::int64_t protocol) const {
    std::vector<peer::AppRequest> out;
    for (const auto& r : app.requests()) {
      if (r.protocol == protocol) out.push_back(r);
    }
    return out;
  }
  // Lets replies and the waiting dialog's end arrive.
  void settleReplies() {
    d_.runUntil([] { return false; }, std::chrono::milliseconds(300));
    d_.advance(std::chrono::milliseconds(500));
  }
};

}  // namespace readertest
