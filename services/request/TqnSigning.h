#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The request signature of the client record, and the numbers read from
// version texts.
namespace tqnsign {

// Setting of the constant shared with the servers (a secret: no value here).
constexpr const char* kSigningKeySetting = "request.signingKey";

// 32 lower-case hexadecimal digits.
std::string md5Hex(std::string_view bytes);
// MD5 of uuid, key and the decimal timestamp, with nothing between them.
std::string token(std::string_view uuid, std::string_view key, std::int64_t timestampMillis);
// The leading decimal number of a version text ("3.2.1" -> 3.2, "x" -> 0),
// as the client record's "version" carries it.
float leadingVersionNumber(std::string_view text);

}  // namespace tqnsign
