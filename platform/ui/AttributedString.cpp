#include "platform/ui/AttributedString.h"

#include <algorithm>

namespace ui {

namespace {

// Bytes in the UTF-8 sequence led by `lead`; stray continuation bytes count as one.
std::size_t sequenceLength(unsigned char lead) {
  if (lead < 0xC0) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

}  // namespace

std::size_t utf16Length(const std::string& utf8) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t n = sequenceLength(static_cast<unsigned char>(utf8[i]));
    units += n == 4 ? 2 : 1;
    i += n;
  }
  return units;
}

std::size_t byteOffsetOfUtf16(const std::string& utf8, std::size_t index16) {
  std::size_t units = 0;
  std::size_t i = 0;
  while (i < utf8.size()) {
    std::size_t n = sequenceLength(static_cast<unsigned char>(utf8[i]));
    std::size_t w = n == 4 ? 2 : 1;
    if (units + w > index16) break;
    units += w;
    i += n;
  }
  return std::min(i, utf8.size());
}

std::size_t utf16OffsetOfByte(const std::string& utf8, std::size_t byteOffset) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t n = sequenceLength(static_cast<unsigned char>(utf8[i]));
    if (i + n > byteOffset) break;
    units += n == 4 ? 2 : 1;
    i += n;
  }
  return units;
}

TextAttributes TextAttributes::mergedWith(const TextAttributes& over) const {
  TextAttributes out = *this;
  if (over.font) out.font = over.font;
  if (over.color) out.color = over.color;
  if (over.underline) out.underline = over.underline;
  if (over.underlineColor) out.underlineColor = over.underlineColor;
  if (over.backgroundColor) out.backgroundColor = over.backgroundColor;
  return out;
}

AttributedString::AttributedString(std::string text, const TextAttributes& attributes)
    : text_(std::move(text)), length16_(utf16Length(text_)) {
  if (length16_ > 0) spans_.push_back({length16_, attributes});
}

void AttributedString::append(const AttributedString& other) {
  for (const Span& span : other.spans_) spans_.push_back({span.end16 + length16_, span.attributes});
  text_ += other.text_;
  length16_ += other.length16_;
  coalesce();
}

void AttributedString::append(const std::string& text, const TextAttributes& attributes) {
  append(AttributedString(text, attributes));
}

void AttributedString::splitAt(std::size_t index16) {
  std::size_t begin = 0;
  for (std::size_t i = 0; i < spans_.size(); ++i) {
    if (index16 > begin && index16 < spans_[i].end16) {
      Span first{index16, spans_[i].attributes};
      spans_.insert(spans_.begin() + static_cast<std::ptrdiff_t>(i), first);
      return;
    }
    begin = spans_[i].end16;
  }
}

template <typename F>
void AttributedString::forRange(TextRange range, F apply) {
  std::size_t from = std::min(range.location, length16_);
  std::size_t to = std::min(range.location + std::min(range.length, length16_), length16_);
  if (from >= to) return;
  splitAt(from);
  splitAt(to);
  std::size_t begin = 0;
  for (Span& span : spans_) {
    if (begin >= from && span.end16 <= to) apply(span.attributes);
    begin = span.end16;
  }
  coalesce();
}

void AttributedString::addAttributes(TextRange range, const TextAttributes& attributes) {
  forRange(range, [&](TextAttributes& a) { a = a.mergedWith(attributes); });
}

void AttributedString::setAttributes(TextRange range, const TextAttributes& attributes) {
  forRange(range, [&](TextAttributes& a) { a = attributes; });
}

void AttributedString::coalesce() {
  std::vector<Span> out;
  for (const Span& span : spans_) {
    if (!out.empty() && out.back().attributes == span.attributes) {
      out.back().end16 = span.end16;
    } else {
      out.push_back(span);
    }
  }
  spans_ = std::move(out);
}

TextAttributes AttributedString::attributesAt(std::size_t index16) const {
  for (const Span& span : spans_) {
    if (index16 < span.end16) return span.attributes;
  }
  return {};
}

std::vector<AttributedString::Run> AttributedString::runs() const {
  std::vector<Run> out;
  std::size_t begin = 0;
  for (const Span& span : spans_) {
    Run run;
    run.range = {begin, span.end16 - begin};
    run.byteBegin = byteOffsetOfUtf16(text_, begin);
    run.byteEnd = byteOffsetOfUtf16(text_, span.end16);
    run.attributes = span.attributes;
    // A range may have split a surrogate pair; such a run holds no whole character.
    if (run.byteEnd > run.byteBegin) out.push_back(std::move(run));
    begin = span.end16;
  }
  return out;
}

}  // namespace ui
