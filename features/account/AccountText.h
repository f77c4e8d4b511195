#pragma once

#include <string>

#include "platform/ui/TextField.h"

// Text rules of the account screens. Pure functions; any thread.
namespace AccountText {

// White space and line breaks trimmed from both ends (inner ones kept).
std::string trim(const std::string& text);

// Untrimmed length in UTF-16 units.
std::size_t length(const std::string& text);

// The weighted cut of names: a unit in U+4E00..U+9FA5 weighs 2, any other 1;
// at the first unit where the running weight reaches 16 the text ends after
// that unit. A cut that would fall between the halves of a surrogate pair
// falls before the pair, so a character is kept whole or dropped whole.
std::string weightedCut(const std::string& text);

// What the name fields do on each change: while a "zh-Hans" input method
// still holds marked text nothing; otherwise a text longer than 8 units is
// cut by weightedCut. True when the field's text was changed.
bool applyNameLimit(ui::TextField& field);

}  // namespace AccountText
