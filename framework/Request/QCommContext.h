#pragma once

#include <any>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "framework/Request/QArgsModel.h"
#include "framework/Request/QCommConfig.h"
#include "framework/Request/QFilesData.h"

class QReqResultContext;

// A listener of one task: started on the issuing thread, then told the outcome.
class IQTaskListener {
 public:
  virtual ~IQTaskListener() = default;
  virtual void taskStarted() = 0;
  virtual void taskFinished(const std::shared_ptr<QReqResultContext>& context) = 0;
};

// A listener of a request.
class IQReqTaskListener : public virtual IQTaskListener {};

// What a request's contexts share: the envelope, the flags, the times and
// the manager's configuration bag.
class QCommContext {
 public:
  QCommContext() = default;
  virtual ~QCommContext() = default;
  QCommContext(const QCommContext&) = delete;
  QCommContext& operator=(const QCommContext&) = delete;

  void setReqData(std::shared_ptr<QReqData> data) { mData = std::move(data); }
  const std::shared_ptr<QReqData>& getReqData() const { return mData; }
  // Raises QModelAccessException when the data has no tag.
  const std::string& getReqTag() const { return mData->getTag(); }
  // The data written by the configured factory, made on first use and then
  // kept, even if the envelope changes afterwards.
  const std::string& getReqStr();

  // The data's argument list; raises QModelAccessException when it has none.
  const std::shared_ptr<QArgsModel>& getArgs() const { return mData->getArgs(); }
  // Results by position, read as QArgsModel reads them.
  std::int64_t getIntArg(std::uint64_t index) const { return getArgs()->getInt(index); }
  std::int64_t getLongArg(std::uint64_t index) const { return getArgs()->getLong(index); }
  float getFloatArg(std::uint64_t index) const { return getArgs()->getFloat(index); }
  double getDoubleArg(std::uint64_t index) const { return getArgs()->getDouble(index); }
  bool getBooleanArg(std::uint64_t index) const { return getArgs()->getBoolean(index); }
  std::optional<std::string> getStringArg(std::uint64_t index) const { return getArgs()->getString(index); }
  // The model at the position copied into target (as a rule a new record),
  // or nullptr when the position holds no model.
  template <class T>
  std::shared_ptr<T> getModelArg(std::uint64_t index, std::shared_ptr<T> target) const {
    return getArgs()->getModel(index, std::move(target));
  }
  bool hasArg(std::uint64_t index) const { return hasArgs() && getArgs()->has(index); }
  bool hasArgs() const { return mData->hasArgs(); }
  std::int64_t getArgsCount() const { return getArgs()->getCount(); }

  const std::shared_ptr<QFilesData>& getFiles() const { return mData->getFiles(); }
  std::shared_ptr<QFileData> getFile(const std::string& key) const { return getFiles()->getWithKey(key); }
  bool hasFile(const std::string& key) const { return hasFiles() && getFiles()->hasKey(key); }
  bool hasFiles() const { return mData->hasFiles(); }
  std::int64_t getFilesCount() const { return getFiles()->getMemberCount(); }

  bool isSucceed() const { return mSucceed; }
  void handleBegin();
  // onHandleFinished, then handled, then the finish time.
  void handleFinish();
  void succeed() { mSucceed = true; }
  void failed() { mSucceed = false; }
  void failedWithException(const std::exception&) { mSucceed = false; }

  std::int64_t getBeginTime() const { return mBeginTime; }
  void setBiginTime(std::int64_t time) { mBeginTime = time; }
  std::int64_t getFinishTime() const { return mFinishTime; }
  void setFinishTime(std::int64_t time) { mFinishTime = time; }
  std::int64_t getElapsedTime() const { return mFinishTime - mBeginTime; }

  virtual void onHandleFinished();
  virtual void onHandleFinishedSucceed() {}
  virtual void onHandleFinishedError() {}
  bool isHandled() const { return mHandled; }

  void setConfigs(std::shared_ptr<const QParams> configs) { mConfigs = std::move(configs); }
  const std::shared_ptr<const QParams>& getConfigs() const { return mConfigs; }
  // The bag's value or the key's default; nullptr without a bag.
  const std::any* getConfig(const QParamKey& key) const { return mConfigs ? &mConfigs->get(key) : nullptr; }
  // SERIALIZE_FACTORY, the JSON factory when the bag holds none (or no bag).
  std::shared_ptr<const IQSerializeFactory> getSerializeFactory() const;

 private:
  bool mHandled = false;
  bool mSucceed = true;
  std::shared_ptr<QReqData> mData;
  std::optional<std::string> mReqStr;
  std::int64_t mBeginTime = 0;
  std::int64_t mFinishTime = 0;
  std::shared_ptr<const QParams> mConfigs;
};

// What the listener receives: the response and the questions about it.
class QReqResultContext : public QCommContext {
 public:
  // Judges the response: succeed when its code is 1. A response without a
  // code raises QModelAccessException.
  explicit QReqResultContext(std::shared_ptr<QRespData> respData);
  QReqResultContext(std::shared_ptr<QRespData> respData, std::int64_t beginTime, std::int64_t finishTime);

  const std::shared_ptr<QRespData>& getRespData() const { return mRespData; }
  std::int64_t getCode() const { return mRespData->getCode(); }
  std::optional<std::string> getDescription() const;

 private:
  std::shared_ptr<QRespData> mRespData;
};

// One request while it runs: hands its outcome over once.
class QReqContext : public QCommContext {
 public:
  QReqContext(std::shared_ptr<QReqData> reqData, std::shared_ptr<const QParams> configs,
              std::shared_ptr<IQReqTaskListener> listener);

  const std::shared_ptr<IQReqTaskListener>& getListener() const { return mListener; }
  // The begin time, then the listener's taskStarted, on the calling thread.
  void listenerStarted();
  // Judges the response in a new result context first, so a response that
  // cannot be judged raises and leaves this context unhandled; then handles
  // this context and hands the result to the listener.
  void listenerFinished(const std::shared_ptr<QRespData>& respData);

 private:
  std::shared_ptr<IQReqTaskListener> mListener;
};
