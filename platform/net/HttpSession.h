#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/net/HttpClient.h"

namespace fnd {
class MainQueue;
}

// Asynchronous HTTP: each request runs on one of the session's threads
// through net::HttpClient, and its completion runs on the queue the caller
// names. The session keeps no cookies and no cached replies.
namespace net {

// A fixed set of threads running jobs in the order they were given. Going
// away drops the jobs that have not started and waits for the running ones.
class WorkerPool {
 public:
  explicit WorkerPool(std::size_t threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Any thread. After shutdown() a job is dropped.
  void submit(std::function<void()> job);
  // Drops the waiting jobs and joins the threads; any thread but the pool's own.
  void shutdown();

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

// Where a completion runs: takes the task and runs it, now or later, on some thread.
using Executor = std::function<void(std::function<void()>)>;

// Posts to `queue`, or to the process's main queue as it is when this is called.
Executor mainQueueExecutor(std::shared_ptr<fnd::MainQueue> queue = nullptr);

struct HttpRequest {
  enum class Method { Get, Post };

  Method method = Method::Get;
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;         // POST only
  std::string contentType;  // POST only; empty: application/x-www-form-urlencoded
  // For the whole exchange, from the moment it is sent.
  std::chrono::milliseconds timeout{60000};
};

enum class HttpSessionError {
  None,
  Transfer,   // no reply: no connection, TLS refused, a scheme other than http(s)
  TimedOut,   // no whole reply within the request's time-out
  Cancelled,  // HttpTask::cancel() came first
};

struct HttpResponse {
  long status = 0;      // 0 when no reply arrived
  HttpHeaders headers;  // find() ignores case
  std::string body;
  std::optional<std::string> text;  // the body as UTF-8, as HttpResult::text
  HttpSessionError error = HttpSessionError::None;
  int transferCode = 0;  // the CURLcode for Transfer
  std::string errorText;

  bool failed() const { return error != HttpSessionError::None; }
};

using HttpCompletion = std::function<void(const HttpResponse&)>;

// One request. Its completion runs exactly once: with the reply, a failure, the
// time-out or the cancellation, whichever comes first.
class HttpTask {
 public:
  // Any thread. The completion gets Cancelled, unless the task has already finished.
  void cancel();
  bool finished() const;

 private:
  friend class HttpSession;
  struct State;
  explicit HttpTask(std::shared_ptr<State> state) : state_(std::move(state)) {}

  std::shared_ptr<State> state_;
};

class HttpSession {
 public:
  struct Options {
    std::size_t threads = 4;
    // Time-outs run on this queue's clock, so tests can move them on virtual
    // time. Null: the process's main queue at construction.
    std::shared_ptr<fnd::MainQueue> timerQueue;
    std::string caFile;  // certificates to trust in place of the system's
  };

  HttpSession();
  explicit HttpSession(Options options);
  // Drops requests not yet sent and waits for those in flight; their
  // completions are not called.
  ~HttpSession();
  HttpSession(const HttpSession&) = delete;
  HttpSession& operator=(const HttpSession&) = delete;

  // The process's session, made on first use (on the main thread, or after a
  // main queue was installed).
  static HttpSession& shared();

  // Any thread. `completionQueue` empty: the completion runs on the session's
  // own delegate thread (one thread, completions in order).
  std::shared_ptr<HttpTask> send(HttpRequest request, HttpCompletion completion,
                                 Executor completionQueue = nullptr);
  std::shared_ptr<HttpTask> get(const std::string& url,
                                std::vector<std::pair<std::string, std::string>> headers,
                                std::chrono::milliseconds timeout, HttpCompletion completion,
                                Executor completionQueue = nullptr);
  std::shared_ptr<HttpTask> post(const std::string& url, std::string body, std::string contentType,
                                 std::vector<std::pair<std::string, std::string>> headers,
                                 std::chrono::milliseconds timeout, HttpCompletion completion,
                                 Executor completionQueue = nullptr);

 private:
  void perform(const std::shared_ptr<HttpTask::State>& state);

  Options options_;
  std::shared_ptr<std::atomic<bool>> open_;  // false once the session goes: no more completions
  std::shared_ptr<WorkerPool> delegate_;     // runs completions when the caller names no queue
  WorkerPool workers_;
};

}  // namespace net
