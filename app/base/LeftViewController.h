#pragma once

#include "app/base/BaseViewController.h"

// The base of the drawer's side controllers: a screen without the own bar
// that lets the drawer be dragged while it is shown. Main thread only.
class LeftViewController : public BaseViewController {
  UI_CLASS(LeftViewController, BaseViewController)

 public:
  // The base's, then the own bar goes.
  void viewDidLoad() override;
  // The base's, then the drawer's open gestures are on.
  void viewWillAppear(bool animated) override;
};
