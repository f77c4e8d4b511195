#pragma once

namespace ui {

// Readies the shipped fonts on a thread of their own (fontconfig's set-up,
// the faces opened, a few glyphs shaped and drawn) while the start goes on,
// so the first text drawn does not wait for all of it. The first use of the
// font map waits for the rest; later calls do nothing.
void prepareFonts();

}  // namespace ui
