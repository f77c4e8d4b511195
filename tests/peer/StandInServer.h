#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A local HTTP server for tests: it records every request it receives and
// answers as the test tells it to. It listens on 127.0.0.1 on a port chosen
// at start, serves from threads of its own, and stops when it goes.
namespace peer {

using NameValues = std::vector<std::pair<std::string, std::string>>;

struct UploadedFile {
  std::string key;
  std::string fileName;
  std::string contentType;
  std::string content;
};

struct RecordedRequest {
  std::string method;
  std::string path;   // without the query, percent-decoded
  std::string rawPath;  // without the query, as sent
  std::string query;  // the text after '?', as sent
  NameValues headers;
  std::string body;  // byte for byte, multipart included
  // The URL-encoded fields, or the multipart parts without a file name, in order.
  NameValues fields;
  std::vector<UploadedFile> files;  // multipart parts with a file name, in order

  std::optional<std::string> header(std::string_view name) const;  // case-insensitive
  std::optional<std::string> field(std::string_view name) const;
  const UploadedFile* file(std::string_view key) const;
};

struct Reply {
  static constexpr const char* kText = "text/plain; charset=utf-8";

  Reply() = default;
  Reply(int statusCode, std::string content, std::string type = kText, NameValues extraHeaders = {})
      : status(statusCode),
        body(std::move(content)),
        contentType(std::move(type)),
        headers(std::move(extraHeaders)) {}

  int status = 200;
  std::string body;
  std::string contentType = kText;  // empty: no Content-Type header
  NameValues headers;
  // Set: the whole body's length is announced, this many bytes of it are
  // sent and the connection is dropped (a network that fails mid-download).
  std::optional<std::size_t> dropAfter;
};

class StandInServer {
 public:
  // Called on a server thread, possibly on several at once.
  using Handler = std::function<Reply(const RecordedRequest&)>;

  struct Options {
    // Both set: serve HTTPS with this certificate and key (PEM files).
    std::filesystem::path certFile;
    std::filesystem::path keyFile;
    std::size_t threads = 16;
    // Requests served on one connection before the server closes it; 0 keeps
    // httplib's own limit (5).
    std::size_t requestsPerConnection = 0;
    // 0: a free port chosen at start.
    int port = 0;
  };

  StandInServer();
  explicit StandInServer(Options options);
  ~StandInServer();
  // Stops listening and waits until every handler has returned; what the
  // handlers use may go after this. Safe to call more than once.
  void stop();
  StandInServer(const StandInServer&) = delete;
  StandInServer& operator=(const StandInServer&) = delete;

  int port() const;
  // "http://127.0.0.1:PORT" (https for a TLS server), without a trailing slash.
  std::string baseUrl() const;

  // Answers for an exact path, any method; a later call for the path replaces it.
  void setReply(const std::string& path, Reply reply);
  void setHandler(const std::string& path, Handler handler);
  // For paths without an answer of their own; by default 404 "no route".
  void setFallback(Handler handler);

  // Requests in the order they were received (recorded before they are answered).
  std::vector<RecordedRequest> requests() const;
  // Every request received, also those received while not recording.
  std::size_t requestCount() const;
  // The last request received; std::logic_error when there is none.
  RecordedRequest lastRequest() const;
  void clearRequests();
  // Off: requests are answered and counted but not kept, for a server that
  // runs for hours (the demo server). On by default.
  void setRecording(bool on);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace peer
