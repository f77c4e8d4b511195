#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "features/uploads/UploadImagesViewController.h"
#include "app/photo/PhotoManager.h"
#include "features/uploads/UploadScanViewController.h"
#include "features/uploads/UploadScreens.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/ImageFile.h"
#include "platform/services/Analytics.h"
#include "platform/ui/ImagePickerController.h"
#include "services/request/QKHttpPostRequester.h"
#include "tests/features/zone/ZoneFixture.h"
#include "tests/peer/UploadStandIn.h"

namespace uploadtest {

using nlohmann::json;
using ui::testing::byText;

// A photo of one colour at a camera's size.
inline ui::ImagePtr photoOf(std::uint32_t rgb, ui::Size size = {1600, 1200}) {
  return ui::Image::withColor(ui::Color::hex(rgb), size, 1);
}

// The zone's screens with the add flows: the upload actions of the stand-in
// (its identity check on, the library of user 42 behind 110011), the upload
// requester with its progress, an upload folder of the test's own, the
// picker's and the camera's pictures given by the test, and a photo library
// made here: the user library under another name than the Chinese ones,
// another album and an empty folder.
class UploadFixture : public zonetest::ZoneFixture {
 protected:
  static constexpr std::int64_t kUser = 42;

  UploadFixture()
      : library_(kUser, 2, 0),
        uploads_(server_, &library_, [clock = d_.queue().sharedClock()] { return clock->wallMillis(); }),
        photos_(folder_.path() / "Photos", "Camera Roll") {
    UploadScreens::registerScreens();
    fnd::AppFolders::setScratch(folder_.path() / "tmp", folder_.path() / "Upload");
    std::filesystem::create_directories(folder_.path() / "Upload");
    global_->reqManager()->add(TqnReqManager::kProgress, QKHttpPostRequester::requesterWithAddress(server_.mainUrl()));
    uploads_.install([this](std::int64_t protocol, peer::AppServer::Action action) { onAction(protocol, action); });
    onAction(110011, [this](const peer::AppRequest& r) { return library_.page(r); });
    // Both photo sources read the shared library: this fixture's folders.
    svc::PhotoLibrary::setShared(std::shared_ptr<svc::PhotoLibrary>(&photos_, [](svc::PhotoLibrary*) {}));
    ui::ImagePickerController::setSource(
        {[](ui::ImagePickerSourceType) { return true; },
         [this](ui::ImagePickerSourceType) { return pickerPicture_; }});
    uploadObserver_ = fnd::NotificationCenter::defaultCenter().addObserver(
        "UploadMyAnswerOrPaperSuccessedNotification", [this](const fnd::Notification& n) { uploadNotices_.push_back(n); });
    addObserver_ = fnd::NotificationCenter::defaultCenter().addObserver(
        "AddMyAnswerOrPaperSuccessedNotification", [this](const fnd::Notification& n) { addNotices_.push_back(n); });
  }
  ~UploadFixture() override {
    awaitActions();
    // The running upload, if any, goes before the folders do.
    global_->uploadingViewController.reset();
    d_.window()->cancelAllTouches();
    d_.runUntilIdle();
    fnd::NotificationCenter::defaultCenter().removeObserver(uploadObserver_);
    fnd::NotificationCenter::defaultCenter().removeObserver(addObserver_);
    ui::ImagePickerController::setSource({});
    UploadScanViewController::setCameraFactory({});
    svc::PhotoLibrary::setShared(nullptr);
    fnd::AppFolders::setScratch({}, {});
  }

  // `count` photos in an album folder, each a colour of its own, oldest first.
  void makeAlbum(const std::string& name, int count, ui::Size size = {400, 300}) {
    const auto folder = folder_.path() / "Photos" / name;
    std::filesystem::create_directories(folder);
    for (int i = 0; i < count; ++i) {
      const auto image = photoOf(0x204060u + static_cast<std::uint32_t>(i) * 0x0A0B0C, size);
      const auto bytes = ui::encodePng(*image);
      char file[32];
      std::snprintf(file, sizeof file, "IMG_%04d.png", i + 1);
      const auto path = folder / file;
      std::FILE* out = std::fopen(path.c_str(), "wb");
      std::fwrite(bytes.data(), 1, bytes.size(), out);
      std::fclose(out);
      // Creation times one minute apart, in the order of the names.
      std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() -
                                                 std::chrono::minutes(100 - i));
    }
  }

  std::vector<std::filesystem::path> uploadFolderFiles() const {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path() / "Upload", ec)) {
      files.push_back(entry.path());
    }
    return files;
  }

  // The chooser's album road: the add control, "从相册选取", "使用照片".
  void pickPhoto(const std::shared_ptr<ui::View>& addControl, ui::ImagePtr picture) {
    pickerPicture_ = std::move(picture);
    ASSERT_TRUE(d_.tap(addControl));
    settle();
    ASSERT_TRUE(d_.tap(byText("从相册选取")));
    settle();
    ASSERT_TRUE(d_.tap(byText(ui::ImagePickerController::kUseTitle)));
    settle();
  }

  // The page upload of a fresh answer of the library, on the only tab.
  std::shared_ptr<UploadImagesViewController> openUpload(std::int64_t id = 9001, bool continueAdd = false) {
    auto answer = std::make_shared<ZoneSelfAnswer>();
    answer->setId(id);
    answer->setBookName("数学练习册");
    return pushScreen<UploadImagesViewController>(std::string(UploadImagesViewController::kClassName),
                                                  [&](UploadImagesViewController& s) {
                                                    s.setModel(answer);
                                                    s.setIsContinueAdd(continueAdd);
                                                  });
  }

  std::size_t eventCount(const std::string& id) const {
    const auto events = analytics_->events();
    return static_cast<std::size_t>(std::count(events.begin(), events.end(), id));
  }

  // A photo added through the chooser's camera road.
  void addCameraPhoto(UploadImagesViewController& screen, std::uint32_t rgb) {
    screen.takePhotoWidgetDidPitchOnImage(photoOf(rgb));
    settle();
  }

  peer::ZoneAnswerLibrary library_;
  peer::UploadStandIn uploads_;
  svc::PhotoLibrary photos_;
  ui::ImagePtr pickerPicture_;
  fnd::NotificationCenter::Token uploadObserver_ = 0;
  fnd::NotificationCenter::Token addObserver_ = 0;
  std::vector<fnd::Notification> uploadNotices_;
  std::vector<fnd::Notification> addNotices_;
};

}  // namespace uploadtest
