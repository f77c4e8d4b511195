/*
 * Follows one request from start to outcome and hands that outcome to its listener.
 * listenerStarted stamps the begin time; listenerFinished wraps the response in a
 * QReqResultContext, whose constructor judges it, then finishes the request's own context and
 * copies both times into the result. Without a prior listenerStarted the begin time stays 0 and
 * the elapsed time means nothing.
 */
#include "framework/Request/QCommContext.h"

#include "framework/Request/QCommUtil.h"
#include "framework/base/QUtil.h"

const std::string& QCommContext::getReqStr() {
  if (!mReqStr) mReqStr = getSerializeFactory()->serialize(*mData);
  return *mReqStr;
}

std::shared_ptr<const IQSerializeFactory> QCommContext::getSerializeFactory() const {
  // The stored type must match exactly, const included. Another type or an empty pointer ends in
  // the JSON factory.
  if (const std::any* value = getConfig(QCommConfig::SERIALIZE_FACTORY())) {
    if (const auto* factory = std::any_cast<std::shared_ptr<const IQSerializeFactory>>(value);
        factory && *factory) {
      return *factory;
    }
  }
  return IQSerializeFactory::json();
}

void QCommContext::handleBegin() { mBeginTime = QTimeUtil::getTimeMillis(); }

// The hooks run first, so inside them isHandled and getFinishTime still give their earlier values.
void QCommContext::handleFinish() {
  onHandleFinished();
  mHandled = true;
  mFinishTime = QTimeUtil::getTimeMillis();
}

void QCommContext::onHandleFinished() {
  if (!mSucceed) {
    onHandleFinishedError();
    return;
  }
  // A success hook that raises turns the outcome into a failure, and the error hook runs as well.
  // An exception from the error hook itself goes to the caller.
  try {
    onHandleFinishedSucceed();
  } catch (const std::exception& e) {
    failedWithException(e);
    onHandleFinishedError();
  }
}

QReqResultContext::QReqResultContext(std::shared_ptr<QRespData> respData) : mRespData(std::move(respData)) {
  // The inherited getters for tag, arguments and files thus read the response, not the request.
  setReqData(mRespData);
  if (QCommUtil::isSucceed(*mRespData)) {
    succeed();
  } else {
    failed();
  }
}

QReqResultContext::QReqResultContext(std::shared_ptr<QRespData> respData, std::int64_t beginTime,
                                     std::int64_t finishTime)
    : QReqResultContext(std::move(respData)) {
  setBiginTime(beginTime);
  setFinishTime(finishTime);
}

std::optional<std::string> QReqResultContext::getDescription() const {
  if (!mRespData->hasDescription()) return std::nullopt;
  return mRespData->getDescription();
}

QReqContext::QReqContext(std::shared_ptr<QReqData> reqData, std::shared_ptr<const QParams> configs,
                         std::shared_ptr<IQReqTaskListener> listener)
    : mListener(std::move(listener)) {
  setReqData(std::move(reqData));
  setConfigs(std::move(configs));
}

void QReqContext::listenerStarted() {
  handleBegin();
  if (mListener) mListener->taskStarted();
}

void QReqContext::listenerFinished(const std::shared_ptr<QRespData>& respData) {
  // With no listener the response is not judged, so one without a code raises nothing here.
  if (!mListener) {
    handleFinish();
    return;
  }
  auto result = std::make_shared<QReqResultContext>(respData);
  handleFinish();
  result->setBiginTime(getBeginTime());
  result->setFinishTime(getFinishTime());
  mListener->taskFinished(result);
}
