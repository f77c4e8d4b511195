#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "framework/Request/QReqTaskListener.h"

// The request listener of one file upload. Being a plain QReqTaskListener,
// its success and failure blocks run on the request's own thread. The upload
// requester hands it how much of the body has gone out, which reaches
// `progressBlock` as a fraction from 0 to 1.
class ITqnUploadFileListener : public QReqTaskListener {
 public:
  using ProgressBlock = std::function<void(double progress)>;

  static std::shared_ptr<ITqnUploadFileListener> listenerWithProgressBlock(ProgressBlock block);

  // The HTTP client's progress call: bytes sent of the body's total.
  virtual void uploadProgress(std::uint64_t sent, std::uint64_t total);
  // The fraction sent, handed to `progressBlock` when there is one.
  void setProgress(float progress);

  const ProgressBlock& progressBlock() const { return progressBlock_; }
  void setProgressBlock(ProgressBlock block) { progressBlock_ = std::move(block); }

 private:
  ProgressBlock progressBlock_;
};
