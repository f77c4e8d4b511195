/*
 * Sends a fixed reply over loopback sockets, with one acceptor thread and one thread per
 * connection that reads, counts and answers until its socket ends. The mutex guards the lists of
 * open sockets and threads; the counters and the stop flag are atomic. Shutdown keeps a set order:
 * mark stopping, shut the sockets down so that blocked calls return, join the acceptor, then join
 * the connection threads.
 */
#include "tests/peer/KeepAliveServer.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace peer {

struct KeepAliveServer::Impl {
  std::string reply;
  int listener = -1;
  int port = 0;
  std::thread acceptor;
  std::atomic<bool> stopping{false};
  std::atomic<std::size_t> drop{0};
  std::atomic<std::size_t> connections{0};
  std::atomic<std::size_t> requests{0};
  std::mutex mutex;
  std::vector<int> open;  // connection sockets, shut down when the server goes
  std::vector<std::thread> servers;

  void accept() {
    for (;;) {
      const int fd = ::accept(listener, nullptr, nullptr);
      if (fd < 0) return;  // shut down
      // The destructor sets the stop flag under this same lock, so a new socket is either listed
      // in time to be shut down or closed here. Otherwise its thread could wait in recv and the
      // join would not end.
      std::lock_guard lock(mutex);
      if (stopping) {
        ::close(fd);
        return;
      }
      ++connections;
      open.push_back(fd);
      servers.emplace_back([this, fd] { serve(fd); });
    }
  }

  // Requests one after another on one connection, until the client or the server ends it.
  void serve(int fd) {
    std::string buffer;
    char chunk[4096];
    for (;;) {
      std::size_t headerEnd;
      while ((headerEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) return finish(fd);
        buffer.append(chunk, static_cast<std::size_t>(n));
      }
      std::string head = buffer.substr(0, headerEnd);
      std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
      std::size_t length = 0;
      if (const auto at = head.find("\r\ncontent-length:"); at != std::string::npos) {
        // 17 is the length of the searched text with its CR LF, and stoul skips the blank after
        // the colon. Without the header the length stays 0.
        length = std::stoul(head.substr(at + 17));
      }
      while (buffer.size() < headerEnd + 4 + length) {
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) return finish(fd);
        buffer.append(chunk, static_cast<std::size_t>(n));
      }
      // Bytes past this request stay as the start of the next one: a 60-byte head and a 10-byte
      // body remove 74.
      buffer.erase(0, headerEnd + 4 + length);
      // The count is raised before it is compared, so the first request is 1 and a drop of 0
      // matches none.
      if (++requests == drop) return finish(fd);
      // MSG_NOSIGNAL makes a write to a closed connection return an error instead of raising
      // SIGPIPE, which would end the test process.
      if (::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(reply.size())) {
        return finish(fd);
      }
    }
  }

  // Unlisting and closing under one lock keeps the destructor from shutting down a descriptor
  // number already reused for another socket.
  void finish(int fd) {
    std::lock_guard lock(mutex);
    open.erase(std::remove(open.begin(), open.end(), fd), open.end());
    ::close(fd);
  }
};

KeepAliveServer::KeepAliveServer(std::string body) : impl_(std::make_unique<Impl>()) {
  Impl& impl = *impl_;
  impl.reply = "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\n\r\n" + body;
  impl.listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (impl.listener < 0 || ::bind(impl.listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(impl.listener, 64) != 0 ||
      ::getsockname(impl.listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (impl.listener >= 0) ::close(impl.listener);
    throw std::runtime_error("KeepAliveServer: cannot listen on 127.0.0.1");
  }
  impl.port = ntohs(address.sin_port);
  impl.acceptor = std::thread([&impl] { impl.accept(); });
}

KeepAliveServer::~KeepAliveServer() {
  Impl& impl = *impl_;
  std::vector<std::thread> servers;
  {
    std::lock_guard lock(impl.mutex);
    impl.stopping = true;
    for (const int fd : impl.open) ::shutdown(fd, SHUT_RDWR);
  }
  ::shutdown(impl.listener, SHUT_RDWR);
  impl.acceptor.join();
  ::close(impl.listener);
  {
    std::lock_guard lock(impl.mutex);
    servers.swap(impl.servers);
  }
  // Joined without the lock, which finish needs before a thread can end.
  for (std::thread& server : servers) server.join();
}

std::string KeepAliveServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(impl_->port); }
void KeepAliveServer::dropRequest(std::size_t n) { impl_->drop = n; }
std::size_t KeepAliveServer::connections() const { return impl_->connections; }
std::size_t KeepAliveServer::requests() const { return impl_->requests; }

}  // namespace peer
