#pragma once

// The wrong-question notebook in the screen registry: the list (the zone's
// entry) and the editor (which the crop screen makes by name). Main thread.
namespace WrongbookScreens {

void registerScreens();

}  // namespace WrongbookScreens
