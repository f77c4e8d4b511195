#include "services/request/TqnSignedSender.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <sstream>

#include "framework/Request/QFilesData.h"
#include "framework/base/QLog.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Settings.h"
#include "services/request/MultipartText.h"
#include "services/request/QKHttpPostRequester.h"
#include "services/request/TqnClient.h"
#include "services/request/TqnNetTime.h"
#include "services/request/TqnSigning.h"

namespace {
const char* const kIOText = "发生IO异常:";

std::mutex gEnvironmentMutex;
TqnSignedSender::Environment& environmentSlot() {
  static TqnSignedSender::Environment environment;
  return environment;
}

std::optional<std::string> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

std::string signingKey() {
  fnd::Settings& settings = fnd::Settings::shared();
  settings.define(tqnsign::kSigningKeySetting, "", true);
  if (!settings.hasValue(tqnsign::kSigningKeySetting)) {
    // Said once to the user; every request after it is a developer's trace.
    static std::atomic<bool> told{false};
    if (told.exchange(true)) {
      qlog::debug("request signing constant is not configured");
    } else {
      qlog::write("request signing constant is not configured; the requests go unsigned");
    }
    return {};
  }
  return settings.value(tqnsign::kSigningKeySetting);
}
}  // namespace

void TqnSignedSender::setEnvironment(Environment environment) {
  std::lock_guard lock(gEnvironmentMutex);
  environmentSlot() = std::move(environment);
}

TqnSignedSender::Environment TqnSignedSender::environment() {
  std::lock_guard lock(gEnvironmentMutex);
  return environmentSlot();
}

void TqnSignedSender::install() {
  QHttpPostRequester::replaceRequestContext(
      [](QHttpPostRequester& requester, const std::shared_ptr<QReqContext>& context) {
        send(requester, requester.getAddress(), context, true, {});
      });
}

std::string TqnSignedSender::clientText(const std::string& uuid, std::int64_t timestampMillis,
                                        bool withChannel) {
  TqnClient client;
  client.setUuid(uuid);
  client.setToken(tqnsign::token(uuid, signingKey(), timestampMillis));
  client.setTimestamp(timestampMillis);
  client.setVersion(tqnsign::leadingVersionNumber(fnd::Bundle::main().shortVersion()));
  client.setApptype(kAppType);
  if (withChannel) client.setChannel(std::string(kChannel));
  return IQSerializeFactory::json()->serialize(client);
}

std::optional<TqnSignedSender::Multipart> TqnSignedSender::multipartBody(const std::string& req,
                                                                         const std::string& client,
                                                                         const std::vector<FilePart>& files,
                                                                         std::string* error) {
  auto fail = [&](std::string why) -> std::optional<Multipart> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  std::vector<std::string> contents;
  for (const FilePart& file : files) {
    // A quote or a line break would end the header early and let a name
    // write headers of its own.
    if (unsafeInHeader(file.key) || unsafeInHeader(file.path)) {
      return fail("a part name carries a quote or a line break");
    }
    std::optional<std::string> bytes = readFile(file.path);
    // An unreadable file would go out as an empty part that the server
    // takes for the upload.
    if (!bytes) return fail("cannot read the file under \"" + file.key + "\"");
    contents.push_back(std::move(*bytes));
  }
  std::string boundary = kBoundary;
  auto collides = [&] {
    if (req.find(boundary) != std::string::npos || client.find(boundary) != std::string::npos) return true;
    for (const std::string& content : contents) {
      if (content.find(boundary) != std::string::npos) return true;
    }
    return false;
  };
  std::mt19937_64 random(std::random_device{}());
  while (collides()) {
    std::ostringstream suffix;
    suffix << std::hex << random();
    boundary = std::string(kBoundary) + suffix.str();
  }
  const std::string delimiter = "--" + boundary + "\r\n";
  std::string body;
  body += delimiter;
  body += "Content-Disposition: form-data; name=\"req\"\r\n\r\n";
  body += req + "\r\n";
  body += delimiter;
  body += "Content-Disposition: form-data; name=\"client\"\r\n\r\n";
  body += client + "\r\n";
  for (std::size_t i = 0; i < files.size(); ++i) {
    // The file's own name only: the folders above it would tell the server
    // where the user's home is.
    const std::string fileName = std::filesystem::path(files[i].path).filename().string();
    body += delimiter;
    body += "Content-Disposition: form-data; name=\"" + files[i].key + "\";filename=\"" + fileName + "\"\r\n";
    body += "Content-Type: application/octet-stream\r\n\r\n";
    body += contents[i];
    body += "\r\n";
  }
  body += "--" + boundary + "--\r\n";
  return Multipart{std::move(boundary), std::move(body)};
}

void TqnSignedSender::send(AQRequester& requester, const std::string& address,
                           const std::shared_ptr<QReqContext>& context, bool mainOrSearch,
                           net::UploadProgress progress) {
  const Environment env = environment();
  std::shared_ptr<TqnNetTime> netTime = env.netTime ? env.netTime : TqnNetTime::shared();
  // One limit for the whole send, the wait for the network time included.
  const auto limit = QCommConfig::requestTimeOut(context->getConfigs().get());
  const auto deadline = std::chrono::steady_clock::now() + limit;
  auto post = [&requester, address, context, mainOrSearch, progress, env, limit,
               deadline](std::int64_t millis) {
    // The request thread, or the thread that measured the time.
    try {
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        requester.taskFailed(context, AQRequester::kCodeIO,
                             kIOText + ("no reply within " + std::to_string(limit.count() / 1000) + " s"));
        return;
      }
      const std::string uuid = env.macCode ? env.macCode() : std::string();
      const std::string client = clientText(uuid, millis, mainOrSearch);
      const std::string& req = context->getReqStr();
      net::RequestOptions options = env.transport;
      // A redirect of a POST (307, 308) would send the signed form, a login
      // say, wherever the reply points, over plain HTTP too.
      options.followRedirects = false;
      options.totalTimeout = left;
      net::HttpResult result;
      if (context->hasFiles()) {
        std::vector<FilePart> parts;
        const QFilesData& files = *context->getFiles();
        for (const std::string& key : files) {
          const QFile* file = QFilesData::getFile(*files.getWithKey(key));
          parts.push_back({key, file ? file->getPath() : std::string()});
        }
        std::string error;
        const std::optional<Multipart> multipart = multipartBody(req, client, parts, &error);
        if (!multipart) {
          requester.taskFailed(context, AQRequester::kCodeIO, kIOText + error);
          return;
        }
        options.uploadProgress = progress;
        result = net::HttpClient::post(address, multipart->body,
                                       "multipart/form-data;boundary=" + multipart->boundary, options);
      } else {
        result = net::HttpClient::postForm(address, {{"client", client}, {"req", req}}, {}, options);
      }
      if (result.failed()) {
        requester.taskFailed(context, AQRequester::kCodeIO, kIOText + result.errorText);
        return;
      }
      if (mainOrSearch && env.replyHeaders) env.replyHeaders(result.headers);
      static const std::string kNoText;
      requester.taskFinished(context, result.text ? *result.text : kNoText, result.status);
    } catch (const std::exception& e) {
      qlog::write("signed send raised: " + qlog::describe(e));
      requester.taskFailed(context, AQRequester::kCodeUnknown, "request时发生未知异常:");
    }
  };
  if (!netTime) {
    // No network time configured (tests of the bare sender): the local clock.
    post(fnd::WallClock().wallMillis());
    return;
  }
  // The requester outlives the send: a request in flight holds it.
  auto keep = requester.shared_from_this();
  netTime->getInternetDate([keep, post](std::int64_t millis) { post(millis); });
}

// ---- the upload requester ----

std::shared_ptr<QKHttpPostRequester> QKHttpPostRequester::requesterWithAddress(const std::string& address) {
  return std::make_shared<QKHttpPostRequester>(address);
}

void QKHttpPostRequester::request(std::shared_ptr<QReqData> reqData, std::shared_ptr<const QParams> configs,
                                  std::shared_ptr<IQReqTaskListener> listener) {
  {
    std::lock_guard lock(mMutex);
    if (mProgressListener) mBound[reqData.get()] = mProgressListener;
  }
  AQRequester::request(std::move(reqData), std::move(configs), std::move(listener));
}

void QKHttpPostRequester::requestContext(const std::shared_ptr<QReqContext>& context) {
  std::shared_ptr<ITqnUploadFileListener> listener;
  std::string address;
  {
    std::lock_guard lock(mMutex);
    const auto it = mBound.find(context->getReqData().get());
    if (it != mBound.end()) listener = it->second;
    address = mAddressText;
  }
  net::UploadProgress progress;
  if (listener) {
    progress = [listener](std::uint64_t sent, std::uint64_t total) { listener->uploadProgress(sent, total); };
  }
  TqnSignedSender::send(*this, address, context, false, std::move(progress));
}

void QKHttpPostRequester::requestEnded(const std::shared_ptr<QReqContext>& context) {
  // Released outside the lock: the listener's blocks may own a whole screen.
  std::shared_ptr<ITqnUploadFileListener> released;
  std::shared_ptr<ITqnUploadFileListener> slot;
  {
    std::lock_guard lock(mMutex);
    const auto it = mBound.find(context->getReqData().get());
    if (it == mBound.end()) return;
    released = std::move(it->second);
    mBound.erase(it);
    // The slot still holding this request's listener lets go too; a later
    // upload's listener stays for that upload.
    if (mProgressListener == released) slot = std::move(mProgressListener);
  }
}

std::shared_ptr<ITqnUploadFileListener> QKHttpPostRequester::progressListener() const {
  std::lock_guard lock(mMutex);
  return mProgressListener;
}

void QKHttpPostRequester::setProgressListener(std::shared_ptr<ITqnUploadFileListener> listener) {
  std::lock_guard lock(mMutex);
  mProgressListener = std::move(listener);
}

std::string QKHttpPostRequester::mAddress() const {
  std::lock_guard lock(mMutex);
  return mAddressText;
}

void QKHttpPostRequester::setMAddress(std::string address) {
  std::lock_guard lock(mMutex);
  mAddressText = std::move(address);
}
