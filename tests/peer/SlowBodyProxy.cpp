/*
 * Relays TCP connections on the loopback address to another local port, holding back what the
 * client sends until a byte budget covers it. One thread accepts connections and starts a relay
 * thread for each; a relay copies replies back freely, but reads from the client only while the
 * budget exceeds the bytes already passed. The budget, its lifting and the stop flag are shared
 * under one mutex, and the passed count is atomic. Destruction sets the flag, wakes the accepting
 * thread and waits for it, which in turn waits for the relays.
 */
#include "tests/peer/SlowBodyProxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace peer {

namespace {

constexpr std::size_t kChunk = 4096;

// The caller owns the returned descriptor; -1 means no connection, with nothing left open.
int connectTo(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

// Loops because send may take only part of the data. MSG_NOSIGNAL turns a closed peer into a false
// return instead of a SIGPIPE that would end the process.
bool sendAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

SlowBodyProxy::SlowBodyProxy(int targetPort, std::size_t allowed) : targetPort_(targetPort), allowed_(allowed) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // A small window and small segments: the client's own send buffer grows
  // with its segment size (64 KB on loopback), and would take in a whole
  // page before a byte is read.
  const int small = static_cast<int>(kChunk);
  ::setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  const int segment = 536;
  ::setsockopt(listener_, IPPROTO_TCP, TCP_MAXSEG, &segment, sizeof segment);
  // The port stays 0, so the kernel picks a free one; getsockname then writes it back into this
  // address.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 4) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      ::pipe2(wake_, O_CLOEXEC) != 0) {
    if (listener_ >= 0) ::close(listener_);
    throw std::runtime_error("SlowBodyProxy: cannot listen on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { run(); });
}

SlowBodyProxy::~SlowBodyProxy() {
  {
    // The flag must be set before the pipe is written, since the accepting thread checks it on
    // waking.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  const char c = 0;
  (void)!::write(wake_[1], &c, 1);
  thread_.join();
  ::close(listener_);
  ::close(wake_[0]);
  ::close(wake_[1]);
}

std::string SlowBodyProxy::relayed(const std::string& url) const {
  const auto host = url.find("127.0.0.1:");
  if (host == std::string::npos) return url;
  const auto start = host + 10;
  const auto end = url.find_first_not_of("0123456789", start);
  return url.substr(0, start) + std::to_string(port_) + (end == std::string::npos ? "" : url.substr(end));
}

void SlowBodyProxy::allow(std::size_t bytes) {
  {
    std::lock_guard lock(mutex_);
    allowed_ += bytes;
  }
}

void SlowBodyProxy::openFully() {
  {
    std::lock_guard lock(mutex_);
    unlimited_ = true;
  }
}

void SlowBodyProxy::run() {
  for (;;) {
    pollfd fds[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents & POLLIN) {
      std::lock_guard lock(mutex_);
      if (stopping_) break;
      char drained[64];
      (void)!::read(wake_[0], drained, sizeof drained);
    }
    if (fds[0].revents & POLLIN) {
      const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client >= 0) relays_.emplace_back([this, client] {
        relay(client);
        ::close(client);
      });
    }
  }
  for (auto& relay : relays_) relay.join();
}

bool SlowBodyProxy::stopping() {
  std::lock_guard lock(mutex_);
  return stopping_;
}

void SlowBodyProxy::relay(int client) {
  const int upstream = connectTo(targetPort_);
  if (upstream < 0) return;
  char buffer[kChunk];
  while (!stopping()) {
    std::size_t room = 0;
    {
      std::lock_guard lock(mutex_);
      // The inner min keeps the unsigned subtraction from wrapping. With 10000 allowed and 8192
      // passed, room is 1808.
      room = unlimited_ ? kChunk : std::min(kChunk, allowed_ - std::min(allowed_, passed_.load()));
    }
    // A short wait: a new allowance or the end is seen within it.
    pollfd fds[2] = {{upstream, POLLIN, 0}, {client, static_cast<short>(room ? POLLIN : 0), 0}};
    if (::poll(fds, 2, 5) <= 0) continue;
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      const ssize_t n = ::recv(upstream, buffer, sizeof buffer, 0);
      if (n <= 0 || !sendAll(client, buffer, static_cast<std::size_t>(n))) break;
    }
    if (room && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
      const ssize_t n = ::recv(client, buffer, room, MSG_DONTWAIT);
      if (n == 0 || (n < 0 && errno != EAGAIN) || (n > 0 && !sendAll(upstream, buffer, static_cast<std::size_t>(n)))) break;
      // Counted only after the target's socket has taken the whole piece.
      if (n > 0) passed_ += static_cast<std::size_t>(n);
    }
  }
  ::close(upstream);
}

}  // namespace peer
