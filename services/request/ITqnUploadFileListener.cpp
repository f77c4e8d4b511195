#include "services/request/ITqnUploadFileListener.h"

std::shared_ptr<ITqnUploadFileListener> ITqnUploadFileListener::listenerWithProgressBlock(ProgressBlock block) {
  auto listener = std::make_shared<ITqnUploadFileListener>();
  listener->setProgressBlock(std::move(block));
  return listener;
}

void ITqnUploadFileListener::uploadProgress(std::uint64_t sent, std::uint64_t total) {
  if (total == 0) return;
  setProgress(static_cast<float>(static_cast<double>(sent) / static_cast<double>(total)));
}

void ITqnUploadFileListener::setProgress(float progress) {
  if (progressBlock_) progressBlock_(static_cast<double>(progress));
}
