#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "framework/model/QField.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

namespace ui {
class Label;
}

// Text utilities of the whole application. Texts are UTF-8; where the
// application counts characters it counts UTF-16 units.
//
// The pure functions may be called from any thread; the measuring ones use
// the interface layer's text measurer and belong to the main thread.

// Measuring texts for layout, and cleaning them.
namespace StringMeasure {

// The bounding size of `text` in `font` within `boundSize`, wrapped over
// lines; not rounded.
ui::Size autoLineWithString(const std::string& text, const ui::Font& font, ui::Size boundSize);
ui::Size autoLine(const std::string& text, const ui::Font& font, ui::Size boundSize);
// Sets the label's text and resizes it (origin kept) to the text measured in
// its font within width x height.
void autoWithLabel(const std::string& text, ui::Label& label, double width, double height);

// Trimmed of white space at both ends, then without any CR or LF.
std::string filterSpace(const std::string& text);
// Drops "<p>" and "</p>" and named entities ("&nbsp;"), turns each white-space
// character into two spaces, and trims when `trim` is set.
std::string stringByFilterHTMLItemTrimWhiteSpace(const std::string& text, bool trim);
// Letters, digits and Chinese characters only (the empty text passes). The
// range "A-z" of the pattern also takes the six characters between "Z" and "a".
bool validateSearchText(const std::string& text);
// True when the whole text matches the (ICU) regular expression. A pattern
// that does not compile matches nothing.
bool validateWithRegex(const std::string& text, const std::string& pattern);
// Every "<...>" tag removed; a "<" without a closing ">" stays.
std::string stringByFilterHTML(const std::string& text);

}  // namespace StringMeasure

namespace StringExtension {

// False for no text; else whether anything but white space is left.
bool isNotEmpty(const std::string* text);
bool isNotEmpty(const std::string& text);
bool isNotEmpty(const std::optional<std::string>& text);
// True when the text holds at least one emoji (one is enough, whatever the name says).
bool isContainsTwoEmoji(const std::string& text);
// The text without its emoji: each one goes whole (a pair of surrogates, a
// sequence with its joiners and modifiers), wherever it stands.
std::string stringByRemovingEmoji(const std::string& text);
// The text cut to at most `limit` UTF-16 units. A cut never falls inside a
// character (a surrogate pair, a letter with its marks, an emoji sequence):
// it moves back to that character's start. A text within the limit comes back as it is.
std::string prefixWithinLength(const std::string& text, std::size_t limit);

// Single-line sizes, and the bounding size within `maxSize` over lines.
ui::Size sizeWithFontSize(const std::string& text, double fontSize);
ui::Size sizeWithFontAttributes(const std::string& text, const ui::Font& font);
ui::Size sizeWithFont(const std::string& text, const ui::Font& font, ui::Size maxSize);
ui::Size sizeWithText(const std::string& text, const ui::Font& font, ui::Size maxSize);

// The MD5 digest of the text's bytes (up to a zero byte) as 32 lower-case hex digits.
std::string md5(std::string_view text);
// Standard Base64 in lines of 64 characters joined by CR LF.
std::string base64Encode(std::string_view text);
// Characters outside the alphabet are skipped; no text when the data is not
// Base64 or does not decode to UTF-8.
std::optional<std::string> base64DeCode(std::string_view text);
// The text read as JSON into free models (objects and arrays); null when it is not JSON.
QModelPtr jsonObject(std::string_view text);

// 12 for 12.0, 12.50 for 12.5.
std::string stringWithPrice(double price);
// Plain below 10000, else in units of ten thousand: 1万, 1.5万, 2.0万 for 19999.
std::string getThousandNumberString(std::int64_t count);

}  // namespace StringExtension
