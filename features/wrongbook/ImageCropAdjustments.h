#pragma once

// The application's own adjustments of every platform crop view and crop
// toolbar, installed once at start (main thread) before any is made:
// - the crop view: after its own set-up the dimming takes the view's
//   background colour at alpha 0.5, the frosted layer goes and the
//   centring flag is off; after its own first layout the box is a strip 35
//   points wide over the content's full height, centred (floor in single
//   precision), and the state for a turn is captured; its centring after an
//   edit runs whatever the flag holds.
// - the toolbar: its own set-up, and its cancel, done and turn buttons where
//   the crop screens have their close, confirm and rotate buttons.
namespace ImageCropAdjustments {

inline constexpr double kDimmingAlpha = 0.5;
inline constexpr double kStripWidth = 35;

void install();
// Back to the platform's own behaviour (tests).
void uninstall();

}  // namespace ImageCropAdjustments
