#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tests/peer/AppServer.h"
#include "tests/peer/ZoneStandIn.h"

// The servers' side of adding answers and their pages, made in the project:
// the barcode lookup (110019), a new answer (110015, which joins the user's
// library), a book application (101557) and the page uploads of answers
// (110009) and papers (110031). Every file part is recorded (key, file name,
// length, the JPEG's size, the length the request declared) and kept under
// a name of the stand-in's own. A record naming another user than the one
// signed in on the device is refused. Tests and the demo server share it;
// any thread.
namespace peer {

struct ReceivedPart {
  std::int64_t protocol = 0;
  std::string key;
  std::string fileName;
  std::size_t length = 0;
  int jpegWidth = 0;   // 0: not a JPEG
  int jpegHeight = 0;
  std::optional<std::int64_t> declaredLength;
  std::string storedAs;
};

// The size a baseline or progressive JPEG declares, none for anything else.
std::optional<std::pair<int, int>> jpegSize(const std::string& bytes);

class UploadStandIn {
 public:
  using Clock = std::function<std::int64_t()>;
  using AddAction = std::function<void(std::int64_t protocol, AppServer::Action action)>;

  // `library`: where created answers go (may be null); `clock` gives the
  // arrival times (milliseconds).
  UploadStandIn(AppServer& server, ZoneAnswerLibrary* library, Clock clock);

  // The five actions, through `add` (a test's counting wrapper) or straight
  // onto the server.
  void install(const AddAction& add);
  void install();

  // A barcode the server knows, answered with this record.
  void addKnownBook(const std::string& barCode, nlohmann::json answer);
  // The n-th page request from now (1: the next) fails with `code`.
  void failPageCall(int n, std::int64_t code = 5001);
  // Page replies wait this long before they go (a slow server).
  void setReplyDelay(std::chrono::milliseconds delay);
  // Called with every part kept (its record and bytes), outside the lock:
  // the demo server serves them as pictures.
  using FileSink = std::function<void(const ReceivedPart& part, const std::string& bytes)>;
  void setFileSink(FileSink sink);

  std::vector<ReceivedPart> parts() const;
  std::vector<ReceivedPart> partsOf(std::int64_t protocol) const;
  // When each page request arrived (the clock's milliseconds), in order.
  std::vector<std::int64_t> pageArrivals() const;
  // The bytes kept under a stored name.
  std::optional<std::string> stored(const std::string& name) const;
  std::size_t createdAnswers() const;
  std::size_t applications() const;

  AppReply searchBook(const AppRequest& request);
  AppReply addAnswer(const AppRequest& request);
  AppReply applyBook(const AppRequest& request);
  AppReply answerPage(const AppRequest& request);
  AppReply paperPage(const AppRequest& request);

 private:
  // Records the parts; false when a record names a user that is not signed in.
  std::vector<ReceivedPart> receive(const AppRequest& request);
  bool userAllowed(const AppRequest& request, std::int64_t userId) const;
  std::optional<AppReply> pageGate();

  AppServer& server_;
  ZoneAnswerLibrary* library_;
  Clock clock_;
  mutable std::mutex mutex_;
  std::map<std::string, nlohmann::json> known_;
  std::vector<ReceivedPart> parts_;
  std::map<std::string, std::string> files_;
  std::vector<std::int64_t> arrivals_;
  int pageCalls_ = 0;
  std::map<int, std::int64_t> failures_;  // page call number -> code
  std::chrono::milliseconds delay_{0};
  FileSink sink_;
  std::int64_t nextAnswerId_ = 9001;
  std::int64_t nextPageId_ = 1;
  std::size_t created_ = 0;
  std::size_t applications_ = 0;
};

}  // namespace peer
