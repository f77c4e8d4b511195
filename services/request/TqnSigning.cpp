#include "services/request/TqnSigning.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

#include "framework/base/QNumberText.h"

namespace tqnsign {

std::string md5Hex(std::string_view bytes) {
  const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1 ||
      EVP_DigestUpdate(ctx.get(), bytes.data(), bytes.size()) != 1 ||
      EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1) {
    throw std::runtime_error("MD5 is not available");
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 0xF];
  }
  return out;
}

std::string token(std::string_view uuid, std::string_view key, std::int64_t timestampMillis) {
  std::string text(uuid);
  text += key;
  text += std::to_string(timestampMillis);
  return md5Hex(text);
}

float leadingVersionNumber(std::string_view text) {
  // Only digits and one point: "3.2.1" stops before the second point.
  std::size_t end = 0;
  bool point = false;
  while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || (text[end] == '.' && !point))) {
    point = point || text[end] == '.';
    ++end;
  }
  const auto value = qnum::scanDecimalPrefix(text.substr(0, end));
  return value ? static_cast<float>(*value) : 0.0f;
}

}  // namespace tqnsign
