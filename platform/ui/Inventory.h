#pragma once

#include <string>
#include <vector>

// What the interface layer holds and what it was asked for and lacked, for
// tests that go through a whole application. Main thread only.
namespace ui {

// Every name ClassRegistry can make, in alphabetical order.
std::vector<std::string> registeredClassNames();

// The names Image::named() was asked for and found no usable asset under
// (none in the manifest, or a file that is missing or of another size), each
// once, in the order first asked, since the last call; the list then starts
// again empty. Empty names (no picture wanted) are left out. A test opens
// screens and fails on any picture nobody drew.
std::vector<std::string> takeMissingAssetNames();

}  // namespace ui
