#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "models/community/AreasAndSchools.h"
#include "platform/foundation/Keychain.h"
#include "services/storage/TqnAppData.h"
#include "services/storage/TqnDataBase.h"
#include "tests/peer/TempDir.h"
#include "tests/services/ServiceTestSupport.h"
#include "tests/services/request/RequestFixture.h"

namespace svctest {

// Counts the requests issued and the outcomes their listeners were handed,
// so a test ends only when no request thread is still at work.
class RequestTracker {
 public:
  RequestTracker() {
    QReqManager::replaceRequest([this](QReqManager& manager, const QReqManager::ProtocolCall& call) {
      QReqManager::ProtocolCall tracked = call;
      tracked.listener = std::make_shared<Tracked>(call.listener, counts_);
      ++counts_->issued;
      manager.requestDefault(tracked);
    });
  }
  ~RequestTracker() { QReqManager::replaceRequest({}); }
  bool idle() const { return counts_->issued == counts_->finished; }

 private:
  struct Counts {
    std::atomic<int> issued{0};
    std::atomic<int> finished{0};
  };
  class Tracked : public IQReqTaskListener {
   public:
    Tracked(std::shared_ptr<IQReqTaskListener> inner, std::shared_ptr<Counts> counts)
        : inner_(std::move(inner)), counts_(std::move(counts)) {}
    void taskStarted() override {
      if (inner_) inner_->taskStarted();
    }
    void taskFinished(const std::shared_ptr<QReqResultContext>& context) override {
      if (inner_) inner_->taskFinished(context);
      ++counts_->finished;
      fnd::postToMain([] {});  // wakes a waiting pump
    }

   private:
    std::shared_ptr<IQReqTaskListener> inner_;
    std::shared_ptr<Counts> counts_;
  };
  std::shared_ptr<Counts> counts_ = std::make_shared<Counts>();
};

// The request world of RequestFixture plus a main queue, a notification
// centre, a settings archive and a database of the test's own, signed in as 42.
class ServiceFixture : public reqfix::RequestFixture {
 protected:
  ServiceFixture() {
    appData_ = std::make_shared<TqnAppData>(folder_.path() / TqnAppData::kFileName, keychain_);
    appData_->setUserId("42");
    db_ = std::make_shared<TqnDataBase>(folder_.path() / "TQNDataBase", appData_);
  }
  ~ServiceFixture() override {
    EXPECT_TRUE(pump_.until([&] { return tracker_.idle(); }));
  }
  std::shared_ptr<TqnReqManager> sharedManager() {
    return std::shared_ptr<TqnReqManager>(&manager_, [](TqnReqManager*) {});
  }

  fnd::ScopedNotificationCenter center_;
  RequestTracker tracker_;
  peer::TempDir folder_;
  std::shared_ptr<fnd::MemoryKeychain> keychain_ = std::make_shared<fnd::MemoryKeychain>();
  std::shared_ptr<TqnAppData> appData_;
  std::shared_ptr<TqnDataBase> db_;
};

// Grades of (id, name, type), in order, as a configuration reply lists them.
inline std::shared_ptr<TqnGradeList> gradeList(
    const std::vector<std::tuple<std::int64_t, std::string, int>>& rows) {
  auto grades = std::make_shared<TqnGradeList>();
  for (const auto& [id, name, type] : rows) {
    auto grade = std::make_shared<TqnGrade>();
    grade->setId(id);
    grade->setName(name);
    grade->setType(type);
    grades->add(grade);
  }
  return grades;
}

// Subjects of (id, name), in order.
inline std::shared_ptr<TqnSubjectList> subjectList(
    const std::vector<std::pair<std::int64_t, std::string>>& rows) {
  auto subjects = std::make_shared<TqnSubjectList>();
  for (const auto& [id, name] : rows) {
    auto subject = std::make_shared<TqnSubject>();
    subject->setId(id);
    subject->setName(name);
    subjects->add(subject);
  }
  return subjects;
}

}  // namespace svctest
