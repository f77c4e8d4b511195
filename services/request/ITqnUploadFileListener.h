#pragma once

#include <cstdint>

// What a request listener also is when it hears how much of its upload has
// gone out (mixed into a listener class). Progress arrives on the request's
// thread.
class ITqnUploadFileListener {
 public:
  virtual ~ITqnUploadFileListener() = default;
  virtual void uploadProgress(std::uint64_t sent, std::uint64_t total) = 0;
};
