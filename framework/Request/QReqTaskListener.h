#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "framework/Request/QCommContext.h"

// A listener with an optional started block; the outcome is left to subclasses.
class AQTaskListener : public virtual IQTaskListener, public std::enable_shared_from_this<AQTaskListener> {
 public:
  using StartedCallback = std::function<void()>;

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
  // default back.
  static void replaceTaskFailed(TaskFailedReplacement replacement);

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
