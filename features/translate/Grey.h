#pragma once

#include "platform/ui/Geometry.h"

// A grey of the given 0 to 255 level.
inline ui::Color grey(int v) { return ui::Color::rgb(v / 255.0, v / 255.0, v / 255.0); }
