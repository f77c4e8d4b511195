#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "framework/Request/AQRequester.h"
#include "services/request/ITqnUploadFileListener.h"

// The upload requester: the signed send without a channel, reporting the
// upload's progress to the listener set when its request was issued. It
// holds that listener only until the request has its outcome.
class QKHttpPostRequester : public AQRequester {
 public:
  static std::shared_ptr<QKHttpPostRequester> requesterWithAddress(const std::string& address);
  explicit QKHttpPostRequester(std::string address) : mAddressText(std::move(address)) {}

  // Binds the listener held now to this request, so a later upload's
  // listener cannot take over an earlier upload's progress.
  void request(std::shared_ptr<QReqData> reqData, std::shared_ptr<const QParams> configs,
               std::shared_ptr<IQReqTaskListener> listener) override;
  void requestContext(const std::shared_ptr<QReqContext>& context) override;

  std::shared_ptr<ITqnUploadFileListener> progressListener() const;
  void setProgressListener(std::shared_ptr<ITqnUploadFileListener> listener);
  std::string mAddress() const;
  void setMAddress(std::string address);

 protected:
  void requestEnded(const std::shared_ptr<QReqContext>& context) override;

 private:
  mutable std::mutex mMutex;
  std::string mAddressText;
  std::shared_ptr<ITqnUploadFileListener> mProgressListener;
  // Each request's listener, from its issue to its outcome.
  std::map<const QReqData*, std::shared_ptr<ITqnUploadFileListener>> mBound;
};
