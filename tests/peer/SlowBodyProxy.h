#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A server that reads request bodies slowly: a TCP relay on 127.0.0.1 in
// front of another local server, passing the client's bytes on only as far as
// the test allows, so an upload's progress is seen part by part. Replies pass
// at once. One connection at a time; any thread.
namespace peer {

class SlowBodyProxy {
 public:
  // `targetPort`: the server behind it; `allowed`: the client's bytes let
  // through at first (the request head fits).
  SlowBodyProxy(int targetPort, std::size_t allowed);
  ~SlowBodyProxy();
  SlowBodyProxy(const SlowBodyProxy&) = delete;
  SlowBodyProxy& operator=(const SlowBodyProxy&) = delete;

  int port() const { return port_; }
  // `url` with its port replaced by the relay's.
  std::string relayed(const std::string& url) const;
  // Lets `bytes` more of the client's bytes through.
  void allow(std::size_t bytes);
  // Every byte from now on passes.
  void openFully();
  std::size_t passed() const { return passed_.load(); }

 private:
  void run();
  void relay(int client);
  bool stopping();

  int listener_ = -1;
  int port_ = 0;
  int targetPort_;
  int wake_[2] = {-1, -1};  // wakes the accepting thread for the end
  std::mutex mutex_;
  std::size_t allowed_;
  bool unlimited_ = false;
  bool stopping_ = false;
  std::atomic<std::size_t> passed_{0};
  std::vector<std::thread> relays_;  // the accepting thread's own
  std::thread thread_;
};

}  // namespace peer
