#pragma once

#include "platform/ui/Geometry.h"

// A colour from channel values of 0 to 255, as the screens' designs give them.
inline ui::Color rgb(int r, int g, int b) { return ui::Color::rgb(r / 255.0, g / 255.0, b / 255.0); }
