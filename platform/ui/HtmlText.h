#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Font.h"

namespace ui {

// HTML fragments read into styled text for labels, as the platform's HTML
// reader does for the simple markup the application sends: paragraphs and
// headings (each on its own line), line breaks, character entities,
// `<font size color>`, `<b>`/`<strong>`, `<u>`, and the colour and font-size
// of a `style` attribute. White space collapses as in a browser. Everything
// else is read for its text only: unknown tags are skipped, the content of
// `<script>`, `<style>` and `<head>` is dropped, pictures are not fetched and
// nothing is run. Sizes are CSS pixels, set at 0.75 points a pixel as the
// platform's reader sets them (HTML size 3, 16 pixels, is 12 points).
class HtmlText {
 public:
  struct Style {
    Font font = Font::systemFont(12);
    Color color = Color::black();
  };

  // Every run carries its font and colour.
  static AttributedString attributedString(std::string_view html, const Style& base);
  static AttributedString attributedString(std::string_view html) { return attributedString(html, Style{}); }

  // "#RGB", "#RRGGBB", "rgb(r, g, b)" or a colour name; null for anything else.
  static std::optional<Color> parseColor(std::string_view text);
  // `<font size>`: 1 to 7, or +n/-n from 3; points.
  static std::optional<double> fontSizePoints(std::string_view size);
};

}  // namespace ui
