#include "tests/peer/StandInServer.h"

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "tests/support/Activity.h"

namespace peer {

namespace {

// httplib parses multipart bodies itself and then drops the raw bytes, which
// tests must see exactly; so the Content-Type is parked under this name while
// the body is read, and put back in the recording.
constexpr const char* kParkedContentType = "X-Stand-In-Parked-Content-Type";

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool startsWithIgnoringCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && equalsIgnoringCase(s.substr(0, prefix.size()), prefix);
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string_view unquote(std::string_view s) {
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
  return s;
}

// The value of `name=` among ';'-separated parameters, as in a Content-Type or Content-Disposition.
std::optional<std::string> parameter(std::string_view header, std::string_view name) {
  std::size_t start = 0;
  while (start <= header.size()) {
    std::size_t end = header.find(';', start);
    if (end == std::string_view::npos) end = header.size();
    const std::string_view item = trim(header.substr(start, end - start));
    const std::size_t eq = item.find('=');
    if (eq != std::string_view::npos && equalsIgnoringCase(trim(item.substr(0, eq)), name)) {
      return std::string(unquote(trim(item.substr(eq + 1))));
    }
    start = end + 1;
  }
  return std::nullopt;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string formDecode(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out += ' ';
    } else if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
      out += static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

NameValues parseUrlEncoded(std::string_view body) {
  NameValues fields;
  std::size_t start = 0;
  while (start < body.size()) {
    std::size_t end = body.find('&', start);
    if (end == std::string_view::npos) end = body.size();
    const std::string_view item = body.substr(start, end - start);
    if (!item.empty()) {
      const std::size_t eq = item.find('=');
      if (eq == std::string_view::npos) {
        fields.emplace_back(formDecode(item), "");
      } else {
        fields.emplace_back(formDecode(item.substr(0, eq)), formDecode(item.substr(eq + 1)));
      }
    }
    start = end + 1;
  }
  return fields;
}

// Reads the parts between the boundaries; a malformed tail is ignored, since
// the raw body stays in the recording for tests that check it byte for byte.
void parseMultipart(std::string_view body, const std::string& boundary, RecordedRequest& out) {
  const std::string delimiter = "--" + boundary;
  std::size_t pos = body.find(delimiter);
  if (pos == std::string_view::npos) return;
  pos += delimiter.size();
  while (pos < body.size()) {
    if (body.substr(pos, 2) == "--") return;  // the closing delimiter
    if (body.substr(pos, 2) != "\r\n") return;
    pos += 2;
    const std::size_t headersEnd = body.find("\r\n\r\n", pos);
    if (headersEnd == std::string_view::npos) return;
    const std::size_t contentStart = headersEnd + 4;
    // A delimiter is a whole line: "--BOUNDARYX" inside a part is content.
    std::size_t next = contentStart;
    while (true) {
      next = body.find("\r\n" + delimiter, next);
      if (next == std::string_view::npos) return;
      const std::string_view after = body.substr(next + 2 + delimiter.size(), 2);
      if (after == "\r\n" || after == "--") break;
      ++next;
    }

    std::optional<std::string> name;
    std::optional<std::string> fileName;
    std::string contentType;
    std::string_view headers = body.substr(pos, headersEnd - pos);
    while (!headers.empty()) {
      std::size_t lineEnd = headers.find("\r\n");
      if (lineEnd == std::string_view::npos) lineEnd = headers.size();
      const std::string_view line = headers.substr(0, lineEnd);
      headers.remove_prefix(std::min(headers.size(), lineEnd + 2));
      const std::size_t colon = line.find(':');
      if (colon == std::string_view::npos) continue;
      const std::string_view key = trim(line.substr(0, colon));
      const std::string_view value = trim(line.substr(colon + 1));
      if (equalsIgnoringCase(key, "Content-Disposition")) {
        name = parameter(value, "name");
        fileName = parameter(value, "filename");
      } else if (equalsIgnoringCase(key, "Content-Type")) {
        contentType = std::string(value);
      }
    }
    std::string content(body.substr(contentStart, next - contentStart));
    if (fileName) {
      out.files.push_back({name.value_or(""), *fileName, contentType, std::move(content)});
    } else {
      out.fields.emplace_back(name.value_or(""), std::move(content));
    }
    pos = next + 2 + delimiter.size();
  }
}

RecordedRequest record(const httplib::Request& req) {
  RecordedRequest r;
  r.method = req.method;
  r.path = req.path;
  const std::size_t q = req.target.find('?');
  r.rawPath = req.target.substr(0, q);
  if (q != std::string::npos) r.query = req.target.substr(q + 1);
  for (const auto& [name, value] : req.headers) {
    r.headers.emplace_back(name == kParkedContentType ? "Content-Type" : name, value);
  }
  r.body = req.body;
  const std::string contentType = r.header("Content-Type").value_or("");
  if (startsWithIgnoringCase(contentType, "application/x-www-form-urlencoded")) {
    r.fields = parseUrlEncoded(r.body);
  } else if (startsWithIgnoringCase(contentType, "multipart/form-data")) {
    if (auto boundary = parameter(contentType, "boundary")) parseMultipart(r.body, *boundary, r);
  }
  return r;
}

void answer(const Reply& reply, httplib::Response& res) {
  res.status = reply.status;
  for (const auto& [name, value] : reply.headers) res.set_header(name, value);
  if (reply.dropAfter) {
    // The provider's false after the part ends the connection short of the announced length.
    const std::size_t sent = std::min(*reply.dropAfter, reply.body.size());
    res.set_content_provider(
        reply.body.size(), reply.contentType,
        [body = reply.body, sent](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
          if (offset >= sent) return false;
          sink.write(body.data() + offset, std::min(length, sent - offset));
          return true;
        });
    return;
  }
  res.body = reply.body;
  if (!reply.contentType.empty()) res.set_header("Content-Type", reply.contentType);
}

// Shuts down the connections this process accepted on `port`. httplib's
// connection threads wait out its idle limit (5 s) on a connection the client
// keeps open, and stop() waits for them; shut down, each ends at once. The
// sockets stay open (their threads close them), so no number is reused meanwhile.
void shutDownAcceptedConnections(int port) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    const int fd = std::atoi(entry.path().filename().c_str());
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) continue;
    if (address.ss_family != AF_INET) continue;
    if (ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port) != port) continue;
    int type = 0;
    socklen_t typeLength = sizeof type;
    if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &typeLength) != 0 || type != SOCK_STREAM) continue;
    ::shutdown(fd, SHUT_RDWR);
  }
}

}  // namespace

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (equalsIgnoringCase(key, name)) return value;
  }
  return std::nullopt;
}

std::optional<std::string> RecordedRequest::field(std::string_view name) const {
  for (const auto& [key, value] : fields) {
    if (key == name) return value;
  }
  return std::nullopt;
}

const UploadedFile* RecordedRequest::file(std::string_view key) const {
  for (const auto& f : files) {
    if (f.key == key) return &f;
  }
  return nullptr;
}

struct StandInServer::Impl {
  std::unique_ptr<httplib::Server> server;
  bool tls = false;
  int port = -1;
  std::thread thread;
  std::atomic<bool> listenEnded{false};
  int listeningSocket = -1;

  mutable std::mutex mutex;
  bool recording = true;
  std::size_t count = 0;
  std::vector<RecordedRequest> received;
  std::map<std::string, Handler> routes;
  Handler fallback;

  void dispatch(const httplib::Request& req, httplib::Response& res) {
    RecordedRequest recorded = record(req);
    Handler handler;
    {
      std::lock_guard lock(mutex);
      ++count;
      if (recording) received.push_back(recorded);
      if (auto it = routes.find(recorded.path); it != routes.end()) {
        handler = it->second;
      } else {
        handler = fallback;
      }
    }
    testsupport::Activity::shared().signal();
    Reply reply;
    if (handler) {
      try {
        reply = handler(recorded);
      } catch (const std::exception& e) {
        reply = Reply{500, std::string("stand-in handler threw: ") + e.what()};
      }
    } else {
      reply = Reply{404, "no route"};
    }
    answer(reply, res);
    testsupport::Activity::shared().signal();
  }
};

StandInServer::StandInServer() : StandInServer(Options{}) {}

StandInServer::StandInServer(Options options) : impl_(std::make_unique<Impl>()) {
  Impl& impl = *impl_;
  if (!options.certFile.empty() && !options.keyFile.empty()) {
    impl.server = std::make_unique<httplib::SSLServer>(options.certFile.c_str(), options.keyFile.c_str());
    impl.tls = true;
  } else {
    impl.server = std::make_unique<httplib::Server>();
  }
  if (!impl.server->is_valid()) throw std::runtime_error("StandInServer: cannot use the certificate or key");

  // httplib writes a reply's head and body apart: with Nagle's rule on, the
  // body of a reply on a kept-alive connection waits for the client's delayed ack.
  impl.server->set_tcp_nodelay(true);
  impl.server->set_socket_options([&impl](socket_t sock) {
    httplib::default_socket_options(sock);
    if (impl.listeningSocket < 0) impl.listeningSocket = sock;
  });
  const std::size_t threads = options.threads == 0 ? 1 : options.threads;
  if (options.requestsPerConnection > 0) impl.server->set_keep_alive_max_count(options.requestsPerConnection);
  impl.server->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  impl.server->set_pre_routing_handler([](const httplib::Request& req, httplib::Response&) {
    // The request object is the server's own, non-const; httplib merely hands it over as const.
    auto& headers = const_cast<httplib::Request&>(req).headers;
    if (auto it = headers.find("Content-Type"); it != headers.end()) {
      std::string value = it->second;
      headers.erase(it);
      headers.emplace(kParkedContentType, std::move(value));
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  auto handler = [&impl](const httplib::Request& req, httplib::Response& res) { impl.dispatch(req, res); };
  impl.server->Get(".*", handler);
  impl.server->Post(".*", handler);
  impl.server->Put(".*", handler);
  impl.server->Patch(".*", handler);
  impl.server->Delete(".*", handler);
  impl.server->Options(".*", handler);

  if (options.port > 0) {
    if (!impl.server->bind_to_port("127.0.0.1", options.port)) {
      throw std::runtime_error("StandInServer: cannot bind to 127.0.0.1:" + std::to_string(options.port));
    }
    impl.port = options.port;
  } else {
    impl.port = impl.server->bind_to_any_port("127.0.0.1");
  }
  if (impl.port <= 0) throw std::runtime_error("StandInServer: cannot bind to 127.0.0.1");
  // httplib listens with a backlog of 5: a burst of connections past that (a
  // benchmark with many in flight) would wait a second for the kernel's retry.
  if (impl.listeningSocket >= 0) ::listen(impl.listeningSocket, 128);
  impl.thread = std::thread([&impl] {
    impl.server->listen_after_bind();
    impl.listenEnded = true;
  });
  // The socket already listens, but stop() is only heard once the accept loop runs.
  while (!impl.server->is_running() && !impl.listenEnded) std::this_thread::yield();
}

StandInServer::~StandInServer() { stop(); }

void StandInServer::stop() {
  impl_->server->stop();
  if (impl_->port > 0) shutDownAcceptedConnections(impl_->port);
  if (impl_->thread.joinable()) impl_->thread.join();
}

int StandInServer::port() const { return impl_->port; }

std::string StandInServer::baseUrl() const {
  return std::string(impl_->tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(impl_->port);
}

void StandInServer::setReply(const std::string& path, Reply reply) {
  setHandler(path, [reply = std::move(reply)](const RecordedRequest&) { return reply; });
}

void StandInServer::setHandler(const std::string& path, Handler handler) {
  std::lock_guard lock(impl_->mutex);
  impl_->routes[path] = std::move(handler);
}

void StandInServer::setFallback(Handler handler) {
  std::lock_guard lock(impl_->mutex);
  impl_->fallback = std::move(handler);
}

std::vector<RecordedRequest> StandInServer::requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->received;
}

std::size_t StandInServer::requestCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->count;
}

RecordedRequest StandInServer::lastRequest() const {
  std::lock_guard lock(impl_->mutex);
  if (impl_->received.empty()) throw std::logic_error("StandInServer: no request received");
  return impl_->received.back();
}

void StandInServer::clearRequests() {
  std::lock_guard lock(impl_->mutex);
  impl_->received.clear();
  impl_->count = 0;
}

void StandInServer::setRecording(bool on) {
  std::lock_guard lock(impl_->mutex);
  impl_->recording = on;
}

}  // namespace peer

// The packaged httplib is a prebuilt library, so ThreadSanitizer sees only the
// memcpy/memcmp calls it makes, not the synchronisation around them (static
// guards, atomics), and reports races inside it that are not there. The same
// holds for the text libraries the demo server draws its pictures with: pango
// hands fontconfig's set-up and its font matching to threads of its own and
// waits for them with glib's locks, whose recursive ones it takes for plain
// ones locked twice; cairo's font locks it sees taken but not given back, so
// it reports them locked twice, and in a cycle with the lock every drawing is
// made under (cairo calls no code of ours, so no such cycle can close); and
// cairo hands its small objects (clips, patterns) from thread to thread
// through pools it syncs with atomics of its own, so their reuse shows as
// races in the copies it makes (no cairo object of ours is drawn from by two
// threads: each drawing has its own view of the kept pixels); harfbuzz, whose
// fonts pango makes on the drawing thread and lets go of on its own thread,
// counts their references with atomics ThreadSanitizer does not see, so the
// free shows as a race with the font's making. At
// exit, OpenSSL frees its locks from the main thread; a request worker that
// let go of the last reference to its pool ends detached, after its last
// OpenSSL call, but with no join to order that call before the free, so the
// free is reported as a race with a thread long finished. Only those calls
// are ignored; our own code on the server threads stays checked.
extern "C" const char* __tsan_default_suppressions() {
  return "called_from_lib:libcpp-httplib.so\n"
         "called_from_lib:libfontconfig.so\n"
         "called_from_lib:libpangoft2-1.0.so\n"
         "called_from_lib:libpango-1.0.so\n"
         "called_from_lib:libglib-2.0.so\n"
         "called_from_lib:libgobject-2.0.so\n"
         "called_from_lib:libpangocairo-1.0.so\n"
         "called_from_lib:libcairo.so\n"
         "called_from_lib:libharfbuzz.so\n"
         "mutex:libglib-2.0.so\n"
         "mutex:libgobject-2.0.so\n"
         "mutex:libpango-1.0.so\n"
         "mutex:libpangoft2-1.0.so\n"
         "mutex:libpangocairo-1.0.so\n"
         "mutex:libcairo.so\n"
         "deadlock:libcairo.so\n"
         "race:CRYPTO_THREAD_lock_free\n";
}
