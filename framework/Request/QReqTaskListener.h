#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "framework/Request/QCommContext.h"

// A listener with an optional started block; the outcome is left to subclasses.
//
// Screens and other owners that may go while their request runs bind their
// blocks to themselves weakly with bindToOwner: the block then runs only
// while the owner lives, with the owner held for the length of the call, and
// a late reply finds nobody instead of freed state. A screen issues its
// requests with a QUISecurityReqTaskListener (or a subclass), so the check
// and the block run on the main thread, where screens are also let go:
//
//   auto listener = std::make_shared<QUISecurityReqTaskListener>();
//   listener->setSucceedCallback(QReqTaskListener::bindToOwner(
//       std::static_pointer_cast<SearchResultViewController>(shared_from_this()),
//       [](SearchResultViewController& screen, const std::shared_ptr<QReqResultContext>& result) {
//         screen.showResults(result);
//       }));
//   listener->setFailedCallback(QReqTaskListener::bindToOwner(weakScreen,
//       [](SearchResultViewController& screen, std::int64_t code, const auto& text, const auto&) {
//         screen.showFailure(code, text);
//       }));
//
// The blocks must not hold the owner strongly themselves (capture no
// shared_ptr of it), or it would live until the reply anyway.
class AQTaskListener : public virtual IQTaskListener, public std::enable_shared_from_this<AQTaskListener> {
 public:
  using StartedCallback = std::function<void()>;

  // A block for any of the callbacks: `block(owner, arguments...)` while the
  // owner lives, nothing once it has gone.
  template <class Owner, class Block>
  static auto bindToOwner(std::weak_ptr<Owner> owner, Block block) {
    return [owner = std::move(owner), block = std::move(block)](auto&&... args) {
      if (const std::shared_ptr<Owner> held = owner.lock())
        block(*held, std::forward<decltype(args)>(args)...);
    };
  }
  template <class Owner, class Block>
  static auto bindToOwner(const std::shared_ptr<Owner>& owner, Block block) {
    return bindToOwner(std::weak_ptr<Owner>(owner), std::move(block));
  }

  virtual void setStartedCallback(StartedCallback callback) { mStartedCallback = std::move(callback); }
  void taskStarted() override;
  void taskFinished(const std::shared_ptr<QReqResultContext>&) override {}

 private:
  StartedCallback mStartedCallback;
};

// Splits the outcome into a success block and a failure block: exactly one
// of them runs per request (unless the failure block itself raises).
class QReqTaskListener : public AQTaskListener, public IQReqTaskListener {
 public:
  using SucceedCallback = std::function<void(const std::shared_ptr<QReqResultContext>&)>;
  using FailedCallback = std::function<void(std::int64_t code, const std::optional<std::string>& description,
                                            const std::shared_ptr<QReqResultContext>& context)>;
  // Takes the place of taskFailed for every listener; the failure block runs
  // only if it calls taskFailedDefault.
  using TaskFailedReplacement = std::function<void(QReqTaskListener& listener, std::int64_t code,
                                                   const std::optional<std::string>& description,
                                                   const std::shared_ptr<QReqResultContext>& context)>;

  virtual void setSucceedCallback(SucceedCallback callback) { mSucceedCallback = std::move(callback); }
  virtual void setFailedCallback(FailedCallback callback) { mFailedCallback = std::move(callback); }

  void taskFinished(const std::shared_ptr<QReqResultContext>& context) override;
  virtual void taskSucceed(const std::shared_ptr<QReqResultContext>& context);
  virtual void taskFailed(std::int64_t code, const std::optional<std::string>& description,
                          const std::shared_ptr<QReqResultContext>& context);
  void taskFailedDefault(std::int64_t code, const std::optional<std::string>& description,
                         const std::shared_ptr<QReqResultContext>& context);

  // Installed once at start, before any request; an empty one puts the
  // default back. Returns the one it replaces (QScopedHook puts it back).
  static TaskFailedReplacement replaceTaskFailed(TaskFailedReplacement replacement);

 private:
  SucceedCallback mSucceedCallback;
  FailedCallback mFailedCallback;
};

// Moves the outcome to the main queue, so the blocks may touch the
// interface. taskStarted still runs on the issuing thread.
class QUISecurityReqTaskListener : public QReqTaskListener {
 public:
  // Posts taskFinishedOnMainThread and returns without waiting.
  void taskFinished(const std::shared_ptr<QReqResultContext>& context) override;
  // On the main thread. An exception out of a block (the failure block, as
  // the success block's become -5000) is logged here and goes no further.
  virtual void taskFinishedOnMainThread(const std::shared_ptr<QReqResultContext>& context);
};
