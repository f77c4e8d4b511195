#pragma once

// Every built screen in the one screen registry, over the shell's
// placeholders, and the services the screens reach at run time. The entry
// point calls both before the launch; a test that opens every screen
// registers them with its own stand-ins for the services. Main thread.
namespace AppScreens {

// The screens, and the crop adjustments they are made with.
void registerScreens();
// The advert system, the share manager and the push payload handling.
void installServices();

}  // namespace AppScreens
