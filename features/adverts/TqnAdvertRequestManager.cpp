/*
 * Talks to the own advert server: fetches adverts, reports failed fetches and logs displays and
 * taps. Each call builds a form POST with post and hands it to requestAuth; the completion sorts
 * the reply into transport failure, "ok" or refusal and passes the outcome to the main queue.
 * Completions capture copies of what they need and never the client, so it may be destroyed while
 * a request is running, but a session passed in must stay alive. One mutex guards the host,
 * another the process-wide client.
 */
#include "features/adverts/TqnAdvertRequestManager.h"

#include <cstdio>
#include <cstdlib>

#include "app/base/BaseViewController.h"
#include "framework/model/QJSONDeserializer.h"
#include "framework/model/QObjectModel.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/Settings.h"
#include "services/request/TqnServerConfig.h"
#include "services/state/TqnGlobalData.h"
#include "services/storage/TqnAppData.h"

namespace {

// Form values: unreserved characters as they are, everything else %XX, so
// a value can never add a field of its own.
std::string formValue(const std::string& text) {
  std::string out;
  for (const unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      // Room for the percent sign, two hex digits and the closing null. The loop's unsigned char
      // keeps bytes above 127 at two digits: the UTF-8 bytes of "é" become %C3%A9.
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      out += escaped;
    }
  }
  return out;
}

// Tells whether the host part has a port. For a bracketed IPv6 host the search starts at the
// closing bracket, so the colons inside the brackets don't count as one.
bool namesPort(const std::string& url) {
  const auto scheme = url.find("://");
  const std::size_t start = scheme == std::string::npos ? 0 : scheme + 3;
  // Without a slash, find gives npos and the length becomes huge; substr cuts it to the rest of
  // the text.
  const std::string host = url.substr(start, url.find('/', start) - start);
  const auto bracket = host.rfind(']');
  return host.find(':', bracket == std::string::npos ? 0 : bracket) != std::string::npos;
}

std::chrono::milliseconds timeout() {
  auto& settings = fnd::Settings::shared();
  settings.define(TqnAdvertRequestManager::kTimeoutSetting,
                  std::to_string(TqnAdvertRequestManager::kDefaultTimeoutMs));
  // atoll gives 0 for text that isn't a number, so "abc", "0" and "-5" all fall back to 5000,
  // while "250" gives 250 ms. Since post calls this each time, a changed setting applies from the
  // next request.
  const long long ms = std::atoll(settings.value(TqnAdvertRequestManager::kTimeoutSetting).c_str());
  return std::chrono::milliseconds(ms > 0 ? ms : TqnAdvertRequestManager::kDefaultTimeoutMs);
}

// The reply's JSON object; null for a body that is not one.
std::shared_ptr<QObjectModel> replyObject(const net::HttpResponse& response) {
  try {
    auto object = std::make_shared<QObjectModel>();
    QJSONDeserializer().deserialize(response.body, object);
    return object;
  } catch (const std::exception&) {
    return nullptr;
  }
}

// Reads an optional reply field. A null object, an absent key and a value that getString refuses
// by throwing all come back as nullopt, so callers need no checks of their own.
std::optional<std::string> textAt(const std::shared_ptr<QObjectModel>& object, const std::string& key) {
  if (!object || !object->hasKey(key)) return std::nullopt;
  try {
    return object->getString(key);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// An empty optional never equals "ok", so an unreadable body or a missing errcode counts as a
// refusal. The comparison is case-sensitive.
bool isOk(const std::shared_ptr<QObjectModel>& object) { return textAt(object, "errcode") == "ok"; }

void onMain(std::function<void()> task) { fnd::postToMain(std::move(task)); }

// Holds the process-wide client. Take slotMutex before touching it, as shareManager and install
// do.
std::shared_ptr<TqnAdvertRequestManager>& slot() {
  static std::shared_ptr<TqnAdvertRequestManager> manager;
  return manager;
}
std::mutex& slotMutex() {
  static std::mutex m;
  return m;
}

}  // namespace

TqnAdvertRequestParam::TqnAdvertRequestParam() {
  if (const auto appData = BaseViewController::appData()) {
    if (const auto& id = appData->userId(); id && !id->empty()) {
      char* end = nullptr;
      const long long value = std::strtoll(id->c_str(), &end, 10);
      // Accepts the id if at least one leading digit was read: "12ab" gives 12, while "ab" keeps
      // -1, the same as nobody logged in.
      if (end != id->c_str()) userId_ = value;
    }
  }
  version_ = fnd::Bundle(fnd::Settings::shared()).shortVersion();
  if (const auto global = BaseViewController::globalData()) device_ = global->idfaCode();
}

// Numbers go in unescaped, since digits and a minus sign need no encoding; only the two texts pass
// through formValue. Version is sent even when empty, device is left out. An example:
// positionId=5&advertiseId=9&operationType=1&userId=-1&appType=3&version=2.0.
std::string TqnAdvertRequestParam::requestBodyStr() const {
  std::string body = "positionId=" + std::to_string(positionId) + "&advertiseId=" + std::to_string(advertiseId) +
                     "&operationType=" + std::to_string(operationType);
  body += "&userId=" + std::to_string(userId_);
  body += "&appType=" + std::to_string(appType()) + "&version=" + formValue(version_);
  if (!device_.empty()) body += "&device=" + formValue(device_);
  return body;
}

std::shared_ptr<TqnAdvertRequestManager> TqnAdvertRequestManager::shareManager() {
  // Held while the client is built, so two threads asking first get the same one.
  std::lock_guard lock(slotMutex());
  if (!slot()) {
    auto& settings = fnd::Settings::shared();
    // The settings must be defined before the advert server's value is read below.
    TqnServerConfig::defineSettings(settings);
    const fnd::Bundle bundle(settings);
    slot() = std::make_shared<TqnAdvertRequestManager>(
        hostForBase(settings.value(TqnServerConfig::kAdvertServerSetting), bundle.allowsArbitraryLoads()));
  }
  return slot();
}

// Installing null empties the slot, and the next shareManager call builds a new client from the
// settings.
std::shared_ptr<TqnAdvertRequestManager> TqnAdvertRequestManager::install(
    std::shared_ptr<TqnAdvertRequestManager> manager) {
  std::lock_guard lock(slotMutex());
  auto previous = std::move(slot());
  slot() = std::move(manager);
  return previous;
}

std::string TqnAdvertRequestManager::hostForBase(const std::string& base, bool allowsArbitraryLoads) {
  std::string host = TqnServerConfig::dealWithOriginHost(base, allowsArbitraryLoads);
  while (!host.empty() && host.back() == '/') host.pop_back();
  // The port goes at the very end, so base should be a scheme and host without a path. Trailing
  // slashes are gone by now because kPath brings its own: with plain HTTP off, a base ending in
  // "ads/" ends as "ads:446/tindrel_advertise/advertise/".
  if (!allowsArbitraryLoads && !namesPort(host)) host += ":446";
  return host + kPath;
}

TqnAdvertRequestManager::TqnAdvertRequestManager(std::string host, net::HttpSession* session)
    : host_(std::move(host)), session_(session) {}

// Returns a copy made under the lock, because setHost may replace the text from another thread.
std::string TqnAdvertRequestManager::host() const {
  std::lock_guard lock(mutex_);
  return host_;
}

void TqnAdvertRequestManager::setHost(std::string host) {
  std::lock_guard lock(mutex_);
  host_ = std::move(host);
}

net::HttpRequest TqnAdvertRequestManager::post(const std::string& action, std::string body) const {
  net::HttpRequest request;
  request.method = net::HttpRequest::Method::Post;
  // The action is appended directly, so a host given to the constructor or setHost must end with a
  // slash, as hostForBase's result does.
  request.url = host() + action;
  request.body = std::move(body);
  request.timeout = timeout();
  return request;
}

void TqnAdvertRequestManager::requestAuth(net::HttpRequest request, net::HttpCompletion completionHandler) {
  net::HttpSession& session = session_ ? *session_ : net::HttpSession::shared();
  session.send(std::move(request), std::move(completionHandler));
}

// Fetches the adverts for one position and calls at most one of the two blocks, on the main queue.
// Success gets at least one advert; an "ok" reply with none usable goes to failure. Either block
// may be empty, which is why each is tested before its call.
void TqnAdvertRequestManager::advertRequestWithPositionType(std::uint64_t positionType, int advertCount,
                                                            Success successedBlock, Failure failedBlock) {
  auto request = post(kFetchAction, "positionId=" + std::to_string(positionType) +
                                        "&adCount=" + std::to_string(advertCount));
  // The failed-fetch report goes to the same host through the same session,
  // without holding on to this client.
  const std::string errorHost = host();
  net::HttpSession* session = session_;
  requestAuth(std::move(request), [errorHost, session, positionType, success = std::move(successedBlock),
                                   failure = std::move(failedBlock)](const net::HttpResponse& response) mutable {
    if (response.failed()) {
      // One report of the failed fetch, then the failure.
      TqnAdvertRequestManager reporter(errorHost, session);
      // The local reporter may go out of scope right after this, since the completion it sends
      // captures nothing.
      reporter.advertRequestErrorStatisticsWithPositionType(positionType);
      TransportError error{response.error, response.errorText};
      onMain([failure = std::move(failure), error] {
        if (failure) failure(error, std::nullopt, std::string(kSessionErrorText));
      });
      return;
    }
    const auto object = replyObject(response);
    if (isOk(object)) {
      const auto data = object->getArrayModel("data");
      auto adverts = TqnAdvertModel::modelArrayWithDicArray(data.get(), positionType);
      onMain([adverts = std::move(adverts), success = std::move(success), failure = std::move(failure)]() mutable {
        // Empty when data is missing, has no elements, or when every advert in it had id -1.
        if (!adverts.empty()) {
          if (success) success(std::move(adverts));
        } else if (failure) {
          failure(std::nullopt, std::nullopt, std::string(kNoDataText));
        }
      });
      return;
    }
    // Both stay empty when the body is not a JSON object, so failure can be called with all three
    // arguments empty.
    auto code = textAt(object, "errcode");
    auto message = textAt(object, "errmsg");
    onMain([failure = std::move(failure), code = std::move(code), message = std::move(message)] {
      if (failure) failure(std::nullopt, code, message);
    });
  });
}

// A failure of this report is ignored and triggers no further report, so an unreachable server
// can't start a loop.
void TqnAdvertRequestManager::advertRequestErrorStatisticsWithPositionType(std::uint64_t positionType) {
  // Nothing depends on the reply.
  requestAuth(post(kErrorAction, "positionId=" + std::to_string(positionType)), [](const net::HttpResponse&) {});
}

void TqnAdvertRequestManager::advertStatistics(const TqnAdvertRequestParam& param) {
  advertStatistics(param, nullptr, nullptr);
}

void TqnAdvertRequestManager::advertStatistics(const TqnAdvertRequestParam& param,
                                               std::function<void()> successedBlock, Failure failedBlock) {
  // The body text is built here, so param is no longer needed once the call returns.
  requestAuth(post(kLogAction, param.requestBodyStr()),
              [success = std::move(successedBlock), failure = std::move(failedBlock)](const net::HttpResponse& r) {
                if (r.failed()) {
                  TransportError error{r.error, r.errorText};
                  // The completion is not mutable, so its callbacks are const and get copied into
                  // the task, not moved as in the fetch.
                  onMain([failure, error] {
                    if (failure) failure(error, std::nullopt, std::string(kLogSessionErrorText));
                  });
                  return;
                }
                const auto object = replyObject(r);
                if (isOk(object)) {
                  onMain([success] {
                    if (success) success();
                  });
                  return;
                }
                auto message = textAt(object, "errmsg");
                onMain([failure, message] {
                  // Passes on only the server's message; unlike the fetch, a refused log does not
                  // hand over the errcode.
                  if (failure) failure(std::nullopt, std::nullopt, message);
                });
              });
}
