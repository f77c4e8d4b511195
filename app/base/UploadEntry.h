#pragma once

#include <memory>

#include "framework/model/QField.h"
#include "platform/ui/NavigationController.h"

// The one way into the page upload ("UploadImagesViewController", made by
// class name), for every screen that opens an answer's or a paper's pages:
// the zone lists, the paper detail and the reader. One upload runs at a
// time; the global state holds its screen. Main thread only.
namespace UploadEntry {

inline constexpr const char* kUploadScreen = "UploadImagesViewController";

// The upload running for the same record (same kind, same id) gets the
// given object as its model (the object first takes the running model's
// page list) and is shown again on this stack, taken off any other it still
// sits on; with none running, a new upload screen for the record is pushed.
// Either way `isContinueAdd` is set. Answers the shown screen, or null when
// another record's upload is running (the caller tells the user) or nothing
// could be shown.
std::shared_ptr<ui::ViewController> showForModel(ui::NavigationController& navigation, const QModelPtr& model);

// The running upload screen (the global state's), null when none runs.
std::shared_ptr<ui::ViewController> running();
// The record of the running upload, null when none runs.
QModelPtr runningModel();
// True when `model` is the record of the running upload (same kind and id).
bool isUploading(const QModelPtr& model);

}  // namespace UploadEntry
