#include "features/account/AccountText.h"

#include "framework/base/QUtf16.h"

namespace AccountText {

namespace {

bool isSpace(char32_t c) {
  return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\v' || c == U'\f' || c == 0x85 ||
         c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
         c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

std::string trim(const std::string& text) {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t pos = 0;
  bool seen = false;
  while (pos < text.size()) {
    const std::size_t at = pos;
    const char32_t c = qtext::decodeUtf8(text, pos);
    if (isSpace(c)) continue;
    if (!seen) begin = at;
    seen = true;
    end = pos;
  }
  return seen ? text.substr(begin, end - begin) : std::string();
}

std::size_t length(const std::string& text) { return qtext::utf16Length(text); }

std::string weightedCut(const std::string& text) {
  const std::u16string units = qtext::toUtf16(text);
  int weight = 0;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    weight += (u >= 0x4E00 && u <= 0x9FA5) ? 2 : 1;
    if (weight < 16) continue;
    std::size_t keep = i + 1;
    // Never between a lead and a trail surrogate.
    if (u >= 0xD800 && u <= 0xDBFF) keep = i;
    return qtext::toUtf8(std::u16string_view(units).substr(0, keep));
  }
  return text;
}

bool applyNameLimit(ui::TextField& field) {
  if (field.textInputModePrimaryLanguage() == "zh-Hans" && field.markedTextRange()) return false;
  if (length(field.text()) <= 8) return false;
  const std::string cut = weightedCut(field.text());
  if (cut == field.text()) return false;
  field.setText(cut);
  return true;
}

}  // namespace AccountText
