#pragma once

#include <memory>
#include <string>

#include "app/ScreenRegistry.h"
#include "framework/model/QField.h"
#include "platform/ui/NavigationController.h"

// The page-by-page photo upload of an answer or a paper, as the screens that
// open it see it: the record whose pages are added (`model`) and whether
// pages go to an existing record (`isContinueAdd`). While its upload runs the
// global state holds it (`uploadingViewController`). This build registers it
// as a placeholder under its class name, keeping what it is told; the upload
// itself comes with the uploads. Main thread only.
class UploadImagesViewController : public PlaceholderViewController {
  UI_CLASS(UploadImagesViewController, PlaceholderViewController)

 public:
  UploadImagesViewController() : PlaceholderViewController(std::string(kClassName)) {}

  QModelPtr model() const { return uploadModel(); }
  void setModel(QModelPtr model) { setUploadModel(std::move(model)); }

  static void registerScreen();
};

namespace UploadImages {

// What every entry point does with a row's record (the zone lists, the
// reader): the upload running for the same record (same kind, same id) gets
// the row's object as its model (the object first takes the running model's
// page list) and is shown again, adding pages; with none running, a new
// upload screen for the record is shown. Answers the shown screen, or null
// when another record's upload is running (the caller tells the user) or
// nothing could be shown.
std::shared_ptr<ui::ViewController> showForModel(ui::NavigationController& navigation, const QModelPtr& model);

// The running upload screen (the global state's), null when none runs.
std::shared_ptr<ui::ViewController> running();
// The record of the running upload, null when none runs.
QModelPtr runningModel();
// True when `model` is the record of the running upload (same kind and id).
bool isUploading(const QModelPtr& model);

}  // namespace UploadImages
