#include "platform/net/HttpSession.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <exception>

#include "platform/foundation/MainQueue.h"

namespace net {

WorkerPool::WorkerPool(std::size_t threads) {
  if (threads == 0) threads = 1;
  threads_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() { shutdown(); }

void WorkerPool::submit(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    jobs_.push_back(std::move(job));
  }
  changed_.notify_one();
}

void WorkerPool::shutdown() {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    dropped.swap(jobs_);
  }
  changed_.notify_all();
  for (auto& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
  // Released here, outside the lock: a job's captures may own anything.
  dropped.clear();
}

void WorkerPool::work() {
  while (true) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}

Executor mainQueueExecutor(std::shared_ptr<fnd::MainQueue> queue) {
  if (!queue) queue = fnd::MainQueue::main();
  return [queue = std::move(queue)](std::function<void()> task) { queue->post(std::move(task)); };
}

struct HttpTask::State {
  HttpRequest request;
  HttpCompletion completion;
  Executor executor;
  std::shared_ptr<std::atomic<bool>> sessionOpen;
  std::atomic<bool> done{false};
  std::mutex timerMutex;
  fnd::TimerHandle timer;

  // The first outcome wins; later ones are dropped.
  void finish(HttpResponse response) {
    if (done.exchange(true)) return;
    {
      std::lock_guard lock(timerMutex);
      timer.cancel();
    }
    if (!sessionOpen->load()) return;
    executor([completion = std::move(completion), response = std::move(response)] { completion(response); });
  }
};

namespace {

HttpResponse failure(HttpSessionError error, std::string text) {
  HttpResponse response;
  response.error = error;
  response.errorText = std::move(text);
  return response;
}

}  // namespace

void HttpTask::cancel() { state_->finish(failure(HttpSessionError::Cancelled, "cancelled")); }

bool HttpTask::finished() const { return state_->done.load(); }

HttpSession::HttpSession() : HttpSession(Options{}) {}

namespace {

HttpSession::Options withTimerQueue(HttpSession::Options options) {
  if (!options.timerQueue) options.timerQueue = fnd::MainQueue::main();
  return options;
}

}  // namespace

HttpSession::HttpSession(Options options)
    : options_(withTimerQueue(std::move(options))),
      open_(std::make_shared<std::atomic<bool>>(true)),
      delegate_(std::make_shared<WorkerPool>(1)),
      workers_(options_.threads) {}

HttpSession::~HttpSession() {
  open_->store(false);
  workers_.shutdown();
  delegate_->shutdown();
}

HttpSession& HttpSession::shared() {
  static HttpSession session;
  return session;
}

std::shared_ptr<HttpTask> HttpSession::send(HttpRequest request, HttpCompletion completion,
                                            Executor completionQueue) {
  if (!completion) completion = [](const HttpResponse&) {};
  if (!completionQueue) {
    // Weak: the pool must never be released on one of its own threads.
    completionQueue = [pool = std::weak_ptr<WorkerPool>(delegate_)](std::function<void()> task) {
      if (auto alive = pool.lock()) alive->submit(std::move(task));
    };
  }
  auto state = std::make_shared<HttpTask::State>();
  const auto timeout = std::max(request.timeout, std::chrono::milliseconds{0});
  state->request = std::move(request);
  state->completion = std::move(completion);
  state->executor = std::move(completionQueue);
  state->sessionOpen = open_;
  {
    std::lock_guard lock(state->timerMutex);
    state->timer = options_.timerQueue->postAfter(timeout, [weak = std::weak_ptr<HttpTask::State>(state)] {
      if (auto alive = weak.lock())
        alive->finish(failure(HttpSessionError::TimedOut, "the request timed out"));
    });
  }
  workers_.submit([this, state] { perform(state); });
  return std::shared_ptr<HttpTask>(new HttpTask(state));
}

std::shared_ptr<HttpTask> HttpSession::get(const std::string& url,
                                           std::vector<std::pair<std::string, std::string>> headers,
                                           std::chrono::milliseconds timeout, HttpCompletion completion,
                                           Executor completionQueue) {
  HttpRequest request;
  request.url = url;
  request.headers = std::move(headers);
  request.timeout = timeout;
  return send(std::move(request), std::move(completion), std::move(completionQueue));
}

std::shared_ptr<HttpTask> HttpSession::post(const std::string& url, std::string body, std::string contentType,
                                            std::vector<std::pair<std::string, std::string>> headers,
                                            std::chrono::milliseconds timeout, HttpCompletion completion,
                                            Executor completionQueue) {
  HttpRequest request;
  request.method = HttpRequest::Method::Post;
  request.url = url;
  request.body = std::move(body);
  request.contentType = std::move(contentType);
  request.headers = std::move(headers);
  request.timeout = timeout;
  return send(std::move(request), std::move(completion), std::move(completionQueue));
}

void HttpSession::perform(const std::shared_ptr<HttpTask::State>& state) {
  if (state->done.load()) return;  // cancelled or timed out while waiting for a thread
  const HttpRequest& request = state->request;
  RequestOptions options;
  options.headers = request.headers;
  options.caFile = options_.caFile;
  // curl's own limits back up the clock's: they end a stalled transfer even
  // while the main queue is busy.
  options.connectTimeout = std::max(request.timeout, std::chrono::milliseconds{1});
  options.idleTimeout =
      std::max(std::chrono::ceil<std::chrono::seconds>(request.timeout), std::chrono::seconds{1});
  // Polled while the transfer runs: a finished task (timed out, cancelled) stops it.
  options.downloadProgress = [&state](std::uint64_t, std::uint64_t) { return !state->done.load(); };
  // A GET goes on where a redirect points, on its own scheme only; a POST's
  // redirect is its reply.
  options.followRedirects = request.method == HttpRequest::Method::Get;

  HttpResult result;
  try {
    if (request.method == HttpRequest::Method::Post) {
      result = HttpClient::post(
          request.url, request.body,
          request.contentType.empty() ? "application/x-www-form-urlencoded" : request.contentType, options);
    } else {
      result = HttpClient::get(request.url, options);
    }
  } catch (const std::exception& e) {
    state->finish(failure(HttpSessionError::Transfer, e.what()));
    return;
  }
  if (result.errorCode == CURLE_ABORTED_BY_CALLBACK) return;  // the task has its outcome already

  HttpResponse response;
  response.status = result.status;
  response.headers = std::move(result.headers);
  response.body = std::move(result.body);
  response.text = std::move(result.text);
  if (result.failed()) {
    response.error = result.errorCode == CURLE_OPERATION_TIMEDOUT ? HttpSessionError::TimedOut
                                                                  : HttpSessionError::Transfer;
    response.transferCode = result.errorCode;
    response.errorText = std::move(result.errorText);
  }
  state->finish(std::move(response));
}

}  // namespace net
