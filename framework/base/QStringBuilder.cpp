/*
 * Builds a UTF-16 text in which the units, their count and their running hash stay in step,
 * because both range overloads go through the single-unit append.
 */
#include "framework/base/QStringBuilder.h"

#include <algorithm>

#include "framework/base/QUtf16.h"

QStringBuilder& QStringBuilder::append(char16_t unit) {
  mText.push_back(unit);
  ++mSize;
  mHash = qtext::hashStep(mHash, unit);
  return *this;
}

QStringBuilder& QStringBuilder::append(std::u16string_view text, std::size_t start, std::size_t end) {
  // An end past the text is clamped, and a start at or past the end appends nothing.
  end = std::min(end, text.size());
  for (std::size_t i = start; i < end; ++i) append(text[i]);
  return *this;
}

QStringBuilder& QStringBuilder::append(std::string_view utf8Text, std::size_t start, std::size_t end) {
  if (utf8Text.empty()) return *this;
  return append(qtext::toUtf16(utf8Text), start, end);
}

void QStringBuilder::clear() {
  mText.clear();
  mSize = 0;
  mHash = 0;
}

std::string QStringBuilder::description() const { return qtext::toUtf8(mText); }
