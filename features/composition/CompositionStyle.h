#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Geometry.h"
#include "platform/ui/ImageView.h"

// Colours and small helpers the composition screens share.
namespace CompositionStyle {

inline ui::Color rgb(int r, int g, int b) { return ui::Color::rgb(r / 255.0, g / 255.0, b / 255.0); }
inline ui::Color red() { return rgb(238, 69, 69); }
inline ui::Color grey(int white) { return rgb(white, white, white); }

// Loads a user's head picture ("%@%@" of the image root and `headPortrait`),
// or shows the default head when there is none.
void setHeadImage(ui::ImageView& view, const std::optional<std::string>& headPortrait);

}  // namespace CompositionStyle

// A number field of a record, 0 when the record lacks it: the getter of an
// absent field raises, and server records leave fields out.
#define TQN_NUMBER(record, Field) ((record).has##Field() ? (record).get##Field() : 0)
