/*
 * Registers the screens of the upload flow with the screen registry, in one call that can be
 * repeated without registering twice.
 */
#include "features/school/upload/UploadScreens.h"

#include "app/ScreenRegistry.h"
#include "features/school/UploadImagesViewController.h"
#include "features/school/photo/SelectPicturesViewController.h"
#include "features/school/upload/SelectInfoListViewController.h"
#include "features/school/upload/UploadBookInfoViewController.h"
#include "features/school/upload/UploadCoverViewController.h"
#include "features/school/upload/UploadScanViewController.h"

namespace UploadScreens {

void registerScreens() {
  // Lives as long as the program and is set before the registrations start, so a second or nested
  // call returns at once.
  static bool done = false;
  if (done) return;
  done = true;
  ScreenRegistry::registerScreen<UploadScanViewController>();
  ScreenRegistry::registerScreen<UploadBookInfoViewController>();
  ScreenRegistry::registerScreen<SelectInfoListViewController>();
  ScreenRegistry::registerScreen<UploadCoverViewController>();
  ScreenRegistry::registerScreen<UploadCipViewController>();
  // This screen goes through its own registration function instead of the template used for the
  // others.
  UploadImagesViewController::registerScreen();
  ScreenRegistry::registerScreen<SelectPicturesViewController>();
  ScreenRegistry::registerScreen<SeePhotoViewController>();
}

}  // namespace UploadScreens
