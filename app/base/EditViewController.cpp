/*
 * Allows sending once the base has loaded, overriding any earlier setIsCanSend().
 */
#include "app/base/EditViewController.h"

void EditViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  isCanSend_ = true;
}
