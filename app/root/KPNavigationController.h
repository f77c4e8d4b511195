#pragma once

#include "platform/ui/NavigationController.h"

// A navigation controller for landscape screens: it turns to landscape
// right only, and would turn to any orientation but the one it keeps in
// `orietation`. No screen of the application makes one.
class KPNavigationController : public ui::NavigationController {
  UI_CLASS(KPNavigationController, NavigationController)

 public:
  // The platform's interface orientations and their mask bits.
  enum class InterfaceOrientation : unsigned {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeRight = 3,
    LandscapeLeft = 4,
  };
  static constexpr unsigned maskOf(InterfaceOrientation orientation) {
    return 1u << static_cast<unsigned>(orientation);
  }

  bool shouldAutorotate() const { return true; }
  // Landscape right only (mask 8).
  unsigned supportedInterfaceOrientations() const { return maskOf(InterfaceOrientation::LandscapeRight); }
  bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const {
    return orientation != orietation_;
  }

  InterfaceOrientation orietation() const { return orietation_; }
  void setOrietation(InterfaceOrientation orientation) { orietation_ = orientation; }

 private:
  InterfaceOrientation orietation_ = InterfaceOrientation::Unknown;
};
