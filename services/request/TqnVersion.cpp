#include "services/request/TqnVersion.h"

#include <vector>

namespace tqnversion {
namespace {
std::vector<std::int64_t> components(std::string_view text) {
  std::vector<std::int64_t> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('.', start);
    if (end == std::string_view::npos) end = text.size();
    std::int64_t value = 0;
    for (std::size_t i = start; i < end && text[i] >= '0' && text[i] <= '9' && value < 100000000; ++i) {
      value = value * 10 + (text[i] - '0');
    }
    out.push_back(value);
    start = end + 1;
  }
  return out;
}
}  // namespace

int compare(std::string_view a, std::string_view b) {
  const std::vector<std::int64_t> x = components(a), y = components(b);
  for (std::size_t i = 0; i < x.size() || i < y.size(); ++i) {
    const std::int64_t p = i < x.size() ? x[i] : 0, q = i < y.size() ? y[i] : 0;
    if (p != q) return p < q ? -1 : 1;
  }
  return 0;
}

std::int64_t code(std::string_view text) {
  const std::int64_t major = components(text)[0];
  // The first two digits after the point are hundredths: "3.1" is 3.10.
  std::int64_t hundredths = 0;
  const std::size_t point = text.find('.');
  if (point != std::string_view::npos) {
    int digits = 0;
    for (std::size_t i = point + 1; i < text.size() && digits < 2 && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
      hundredths = hundredths * 10 + (text[i] - '0');
    }
    if (digits == 1) hundredths *= 10;
  }
  return major * 100 + hundredths;
}

}  // namespace tqnversion
