/*
 * Opens a record's page upload, either on the screen the global state already holds or on a newly
 * created one. showForModel gets the held screen from running(), compares records by kind and id,
 * and gives up with null before touching any stack when that screen is busy with another record.
 * The chosen screen then gets its model and flag first and is placed on the caller's stack last.
 * The functions here only read the global state and never store a new screen in it.
 */
#include "app/base/UploadEntry.h"

#include <algorithm>

#include "app/ScreenRegistry.h"
#include "app/base/BaseViewController.h"
#include "models/book/ZoneAnswers.h"
#include "models/book/ZonePapers.h"
#include "services/state/TqnGlobalData.h"

namespace UploadEntry {

namespace {

// Both answers or both papers, with the same id.
bool sameRecord(const QModelPtr& a, const QModelPtr& b) {
  // Null matches nothing, so isUploading is false whenever no upload runs, even for a null model.
  if (!a || !b) return false;
  auto answerA = std::dynamic_pointer_cast<ZoneSelfAnswer>(a);
  auto answerB = std::dynamic_pointer_cast<ZoneSelfAnswer>(b);
  if (answerA && answerB) {
    // A record without an id matches no other, because two absent ids would say nothing about
    // being the same record.
    return answerA->hasId() && answerB->hasId() && answerA->getId() == answerB->getId();
  }
  auto paperA = std::dynamic_pointer_cast<ZoneSelfPaper>(a);
  auto paperB = std::dynamic_pointer_cast<ZoneSelfPaper>(b);
  if (paperA && paperB) return paperA->hasId() && paperB->hasId() && paperA->getId() == paperB->getId();
  return false;
}

// The row's object takes the pages the running upload has added.
void takePages(const QModelPtr& row, const QModelPtr& running) {
  if (auto answer = std::dynamic_pointer_cast<ZoneSelfAnswer>(row)) {
    auto from = std::dynamic_pointer_cast<ZoneSelfAnswer>(running);
    // When the running record has no page list, the row gets an empty one instead of keeping its
    // own older pages.
    answer->setSubAnswerPathList(from && from->hasSubAnswerPathList() ? from->getSubAnswerPathList()
                                                                      : std::make_shared<ZoneAnswerPathList>());
  } else if (auto paper = std::dynamic_pointer_cast<ZoneSelfPaper>(row)) {
    auto from = std::dynamic_pointer_cast<ZoneSelfPaper>(running);
    paper->setPaperImgList(from && from->hasPaperImgList() ? from->getPaperImgList()
                                                           : std::make_shared<ZonePaperPathList>());
  }
}

}  // namespace

std::shared_ptr<ui::ViewController> running() {
  const auto global = BaseViewController::globalData();
  return global ? global->uploadingViewController : nullptr;
}

QModelPtr runningModel() {
  auto upload = std::dynamic_pointer_cast<ScreenWithUploadModel>(running());
  return upload ? upload->uploadModel() : nullptr;
}

bool isUploading(const QModelPtr& model) { return sameRecord(runningModel(), model); }

std::shared_ptr<ui::ViewController> showForModel(ui::NavigationController& navigation, const QModelPtr& model) {
  if (!model) return nullptr;
  auto screen = running();
  if (screen) {
    auto upload = std::dynamic_pointer_cast<ScreenWithUploadModel>(screen);
    if (!upload || !sameRecord(upload->uploadModel(), model)) return nullptr;
    // The same record can be held by two objects, so pointers are compared here. The pages must
    // move before setUploadModel replaces the object they are read from.
    if (upload->uploadModel() != model) {
      takePages(model, upload->uploadModel());
      upload->setUploadModel(model);
    }
  } else {
    screen = ScreenRegistry::create(kUploadScreen);
  }
  auto upload = std::dynamic_pointer_cast<ScreenWithUploadModel>(screen);
  // Also catches a screen that could not be created or has no upload model, before the navigation
  // changes.
  if (!upload) return nullptr;
  upload->setUploadModel(model);
  upload->setIsContinueAdd(true);
  const auto& stack = navigation.viewControllers();
  if (std::find(stack.begin(), stack.end(), screen) != stack.end()) {
    // Still on this stack: back to the top.
    navigation.popToViewController(screen, true);
    return screen;
  }
  // A controller has one parent: off the stack of another tab first.
  if (auto other = screen->navigationController()) {
    auto rest = other->viewControllers();
    rest.erase(std::remove(rest.begin(), rest.end(), screen), rest.end());
    other->setViewControllers(rest, false);
  }
  navigation.pushViewController(screen, true);
  return screen;
}

}  // namespace UploadEntry
