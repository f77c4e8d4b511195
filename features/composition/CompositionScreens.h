#pragma once

// The composition screens in the screen registry (the zone opens the home by
// class name) and the filter tables for the drop-down panel. Later calls do
// nothing. Main thread.
namespace CompositionScreens {
void registerScreens();
}
