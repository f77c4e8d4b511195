#pragma once

#include <cstddef>
#include <memory>
#include <string>

// A bare HTTP/1.1 server on 127.0.0.1 that keeps every connection open
// between requests and can be told to drop one request unanswered: it reads
// the request in full, then closes the connection without a reply, as a
// server does whose idle limit ran out while the request was on its way.
// It counts connections and requests, so a test sees what was reused and
// what was sent again.
namespace peer {

class KeepAliveServer {
 public:
  // Every answer is 200 with this body as UTF-8 text.
  explicit KeepAliveServer(std::string body = "ok");
  ~KeepAliveServer();
  KeepAliveServer(const KeepAliveServer&) = delete;
  KeepAliveServer& operator=(const KeepAliveServer&) = delete;

  std::string baseUrl() const;
  // The n-th request received (from 1, over all connections) is read and
  // left unanswered with its connection closed; 0: every request is answered.
  void dropRequest(std::size_t n);
  std::size_t connections() const;
  std::size_t requests() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace peer
