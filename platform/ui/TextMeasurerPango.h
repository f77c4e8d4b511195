#pragma once

#include <pango/pangocairo.h>

#include <string_view>

#include "platform/ui/Font.h"
#include "platform/ui/TextMeasurer.h"

// Shared by the pango measurer and the canvas, so text is measured and drawn
// through the same font map with the same settings.
namespace ui::detail {

// A private fontconfig font map at 72 dpi: one point is one user unit, whatever the display says.
PangoFontMap* pangoFontMap();
// Unhinted metrics and unrounded glyph positions, so widths do not change with the scale.
void configurePangoContext(PangoContext* context);
// The shipped family, the weight and an absolute size in points. Free with pango_font_description_free.
PangoFontDescription* pangoFontDescription(const Font& font);
// Sets `utf8` as the layout's text, its emoji runs in the colour emoji font.
void setLayoutText(PangoLayout* layout, std::string_view utf8);
// Line metrics in the platform's proportions (a line is 1.2 x the size), so
// heights that screens were laid out for hold with the shipped font.
FontMetrics platformLineMetrics(const Font& font);

}  // namespace ui::detail
