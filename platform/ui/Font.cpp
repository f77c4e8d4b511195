#include "platform/ui/Font.h"

#include "platform/ui/TextMeasurer.h"

namespace ui {

Font::Font(std::string family, double pointSize, bool bold)
    : family_(family.empty() ? std::string(kSystemFamily) : std::move(family)),
      pointSize_(pointSize > 0 ? pointSize : kDefaultSize),
      bold_(bold) {}

double Font::lineHeight() const { return textMeasurer().metrics(*this).lineHeight; }
double Font::ascender() const { return textMeasurer().metrics(*this).ascent; }
double Font::descender() const { return -textMeasurer().metrics(*this).descent; }

}  // namespace ui
