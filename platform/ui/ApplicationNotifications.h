#pragma once

// Posted on the default notification centre (object: the application) after
// the delegate heard the application resign or become active.
namespace ui {
inline constexpr const char* kApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
inline constexpr const char* kApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
}  // namespace ui
