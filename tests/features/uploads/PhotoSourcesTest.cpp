// The photo chooser, both photo-library sources and the album picker.
#include "app/photo/PhotoManager.h"
#include "features/uploads/SelectPicturesViewController.h"
#include "app/photo/TakePhotoWidget.h"
#include "platform/foundation/Device.h"
#include "platform/services/PhotoSources.h"
#include "platform/ui/AlertView.h"
#include "tests/features/uploads/UploadFixture.h"

namespace uploadtest {
namespace {

// Checks the photo manager, the album picker and the photo chooser against two photo sources,
// where the system version setting decides the source: 9.3 gives the newer one and 7.1 the older.
// The constructor fills the photo folder with two albums and an empty folder, and the tests read
// them through the shared PhotoManager. Version and authorization are shared state, so a test sets
// the version before it lists albums or opens a picker, and the destructor puts both back. Some
// answers come inside the call and others need the event queue to run, and the tests pin down
// which.
class PhotoSourcesTest : public UploadFixture {
 protected:
  PhotoSourcesTest() {
    makeAlbum("Camera Roll", 4, {800, 600});
    makeAlbum("Screenshots", 2);
    std::filesystem::create_directories(folder_.path() / "Photos" / "Empty");
  }
  ~PhotoSourcesTest() override {
    // This runs before the base destructor, while photos_ still exists. The settings are shared
    // and outlive the test, so a version left at 7.1 would choose the older source for the next
    // one.
    fnd::Settings::shared().set(fnd::Device::kSystemVersionSetting, previousVersion_);
    photos_.setAuthorizationStatus(svc::AuthorizationStatus::Authorized);
  }
  void useSystemVersion(const std::string& version) {
    fnd::Settings::shared().set(fnd::Device::kSystemVersionSetting, version);
  }
  std::vector<AlbumModelPtr> albums() {
    std::vector<AlbumModelPtr> found;
    bool answered = false;
    // The callback writes to locals by reference, so it has to run before the return. The newer
    // source calls it inside this call; for the older one the queue is run below.
    PhotoManager::sharedInstance().getAlbumsWithCompletion([&](bool, std::vector<AlbumModelPtr> list) {
      found = std::move(list);
      answered = true;
    });
    if (!answered) d_.runUntilIdle();
    return found;
  }
  std::shared_ptr<SelectPicturesViewController> openPicker(std::int64_t maxNum,
                                                           std::shared_ptr<SelectPicturesDelegate> delegate = nullptr) {
    // front() needs at least one album, and which one it is depends on the source: under 9.3 it is
    // Camera Roll with four photos, under 7.1 the order is reversed and it would be Screenshots
    // with two.
    auto album = albums().front();
    return pushScreen<SelectPicturesViewController>(std::string(SelectPicturesViewController::kClassName),
                                                    [&](SelectPicturesViewController& p) {
                                                      p.setGroupModel(album);
                                                      p.setMaxNum(maxNum);
                                                      p.setDelegate(delegate);
                                                    });
  }
  // A tap on the add cell, then "从相册选取": the album picker presented.
  std::shared_ptr<SelectPicturesViewController> chooseFromAlbum(const std::shared_ptr<ui::CollectionViewCell>& cell) {
    // EXPECT instead of ASSERT, because a gtest ASSERT needs a function that returns void. After a
    // failed tap the method therefore goes on, and the callers assert that they got a picker.
    EXPECT_TRUE(d_.tap(cell));
    settle();
    EXPECT_TRUE(d_.tap(byText("从相册选取")));
    settle();
    auto presented = std::dynamic_pointer_cast<ui::NavigationController>(d_.presentedController());
    return presented ? std::dynamic_pointer_cast<SelectPicturesViewController>(presented->topViewController()) : nullptr;
  }
  std::vector<std::pair<std::int64_t, std::int64_t>> chosen(const SelectPicturesViewController& picker) const {
    std::vector<std::pair<std::int64_t, std::int64_t>> found;  // (index, number)
    // The pairs keep the order of numsArray(), so a comparison checks the order of the choices as
    // well as their numbers.
    for (const auto& model : picker.numsArray()) found.emplace_back(model->index(), model->nums());
    return found;
  }

  // A default member initializer runs before the constructor body and before a test changes the
  // setting, so this holds the value to go back to.
  std::string previousVersion_ = fnd::Settings::shared().value(fnd::Device::kSystemVersionSetting);
};

struct Receiver : SelectPicturesDelegate {
  // Each call overwrites the images of the one before, so a test sees the last delivery.
  void selectPicturesDidFinishedWithPathArray(const std::vector<ui::ImagePtr>& images) override { received = images; }
  std::vector<ui::ImagePtr> received;
};

// The first half runs under 9.3 and the second under 7.1 over the same folders, so differences in
// order, type and timing come from the source alone.
TEST_F(PhotoSourcesTest, BothSourcesListTheSameTreeEachInItsOwnWay) {
  useSystemVersion("9.3");
  bool answeredAtOnce = false;
  PhotoManager::sharedInstance().getAlbumsWithCompletion([&](bool, std::vector<AlbumModelPtr>) { answeredAtOnce = true; });
  // No queue has run since the call, so a true flag means that the callback came inside it.
  EXPECT_TRUE(answeredAtOnce);
  auto newer = albums();
  ASSERT_EQ(newer.size(), 2u);  // the empty folder is no album
  EXPECT_EQ(newer[0]->name, "Camera Roll");
  EXPECT_EQ(newer[0]->type, 209);
  EXPECT_EQ(newer[1]->type, svc::PHAssetCollectionSubtype::AlbumRegular);
  EXPECT_EQ(newer[0]->count, 4);
  ASSERT_TRUE(newer[0]->posterImage);
  EXPECT_EQ(newer[0]->posterImage->size().height, 200);
  // Under the newer source an album carries a fetch result and neither a group nor an address. The
  // older half below expects a group and no fetch result.
  ASSERT_TRUE(newer[0]->fetRes);
  EXPECT_FALSE(newer[0]->group);
  EXPECT_FALSE(newer[0]->URL());
  const auto first = newer[0]->fetRes->firstObject();
  EXPECT_EQ(first->file().path.filename(), "IMG_0001.png");  // oldest first
  ui::ImagePtr thumb;
  PhotoManager::sharedInstance().getThumbnailForAssetObj(first, {200, 200}, [&](bool, ui::ImagePtr image) { thumb = image; });
  ASSERT_TRUE(thumb);
  // Fitting an 800 by 600 photo inside 200 by 200 would give a height of 150 (600 / 4), so a
  // height of 200 rules that out.
  EXPECT_EQ(thumb->size().height, 200);
  // Only the newest record is compared, so earlier thumbnail requests do not matter. It holds the
  // box that was asked for, not the size of the result.
  EXPECT_EQ(photos_.record().calls("thumbnail").back(), (svc::Call{"thumbnail", {"IMG_0001.png", "200", "200"}}));

  useSystemVersion("7.1");
  // Still true from the first half, so it is cleared before the same question is put to the older
  // source.
  answeredAtOnce = false;
  PhotoManager::sharedInstance().getAlbumsWithCompletion([&](bool, std::vector<AlbumModelPtr>) { answeredAtOnce = true; });
  EXPECT_FALSE(answeredAtOnce);  // later, from the library's enumeration
  // albums() runs the queue until it is idle, which also lets the request above answer. That
  // callback writes to a local of this test, which is still alive then.
  auto older = albums();
  ASSERT_EQ(older.size(), 2u);
  EXPECT_EQ(older[0]->name, "Screenshots");  // the last group first
  EXPECT_EQ(older[1]->type, 0);
  ASSERT_TRUE(older[1]->group);
  EXPECT_FALSE(older[1]->fetRes);
  // Two listings have been asked for under 7.1 by now. A count of 2, not 4, shows that the second
  // does not add its groups to those of the first.
  EXPECT_EQ(PhotoManager::sharedInstance().asManager().assetGroups().size(), 2u);
  std::vector<svc::PhotoObjectPtr> photos;
  PhotoManager::sharedInstance().getPhotosWithGroup(*older[1], [&](bool, std::vector<svc::PhotoObjectPtr> list) {
    photos = std::move(list);
  });
  // The photos are here without a queue run: the older source answers later for the albums but at
  // once for the photos of a group.
  ASSERT_EQ(photos.size(), 4u);
  EXPECT_EQ(std::dynamic_pointer_cast<svc::ALAsset>(photos[0])->file().path.filename(), "IMG_0004.png");  // newest first
  PhotoManager::sharedInstance().getThumbnailForAssetObj(photos[0], {200, 200}, [&](bool, ui::ImagePtr image) { thumb = image; });
  ASSERT_TRUE(thumb);
  // The older source answers with its own size, although 200 by 200 was asked for.
  EXPECT_EQ(thumb->size(), (ui::Size{150, 150}));  // the square thumbnail

  // The version is still 7.1 here, so these refusals are checked on the older source.
  for (auto status : {svc::AuthorizationStatus::Denied, svc::AuthorizationStatus::Restricted}) {
    photos_.setAuthorizationStatus(status);
    // Starts without a value, and listed starts at 1, so a callback that never came would fail
    // both checks instead of passing for a refusal.
    std::optional<bool> success;
    std::size_t listed = 1;
    PhotoManager::sharedInstance().getAlbumsWithCompletion([&](bool ok, std::vector<AlbumModelPtr> list) {
      success = ok;
      listed = list.size();
    });
    d_.runUntilIdle();
    EXPECT_EQ(success, std::optional<bool>(false));
    EXPECT_EQ(listed, 0u);
  }
}

// A wrong or null object is answered with a failure and no result, not with silence, so a caller
// that waits for its callback is not left hanging.
TEST_F(PhotoSourcesTest, OtherObjectsThanTheSourcesAssetsAnswerNo) {
  struct NotAnAsset : svc::PhotoObject {};
  const svc::PhotoObjectPtr strangers[] = {std::make_shared<NotAnAsset>(), nullptr};
  for (const char* version : {"9.3", "7.1"}) {
    // Set before usesNewSource() is asked, because the version decides the source and with it
    // which asset type counts as foreign.
    useSystemVersion(version);
    // The other source's asset is a stranger too.
    auto other = PhotoManager::usesNewSource()
                     ? svc::PhotoObjectPtr(std::make_shared<svc::ALAsset>(svc::PhotoAsset{}))
                     : svc::PhotoObjectPtr(std::make_shared<svc::PHAsset>(svc::PhotoAsset{}));
    // Three kinds of stranger: an object of an unrelated type, a null pointer and an asset of the
    // source not in use.
    for (const auto& object : {strangers[0], strangers[1], other}) {
      // Expectations inside a callback that never runs would go unnoticed, so the answers are
      // counted too: 3 for three requests, without the queue being run.
      int answers = 0;
      const auto no = [&](bool success, ui::ImagePtr image) {
        ++answers;
        EXPECT_FALSE(success);
        EXPECT_FALSE(image);
      };
      PhotoManager::sharedInstance().getThumbnailForAssetObj(object, {200, 200}, no);
      PhotoManager::sharedInstance().getImageForPhotoObj(object, svc::PHImageManagerMaximumSize, no);
      PhotoManager::sharedInstance().getURLForAssetObj(object, [&](bool success, std::optional<std::string> url) {
        ++answers;
        EXPECT_FALSE(success);
        EXPECT_FALSE(url);
      });
      EXPECT_EQ(answers, 3) << version;
    }
  }
}

TEST_F(PhotoSourcesTest, AddressesOfPhotosAndAlbumsAndAnEarlyStop) {
  useSystemVersion("9.3");
  auto newer = albums();
  std::optional<std::string> url;
  // For the newer source the address arrives through the queue, so it must not be read straight
  // after the call.
  PhotoManager::sharedInstance().getURLForAssetObj(newer[0]->fetRes->firstObject(),
                                                   [&](bool, std::optional<std::string> u) { url = std::move(u); });
  EXPECT_FALSE(url);  // later
  d_.runUntilIdle();
  ASSERT_TRUE(url);
  EXPECT_EQ(*url, "file://" + (folder_.path() / "Photos" / "Camera Roll" / "IMG_0001.png").generic_string());

  useSystemVersion("7.1");
  auto older = albums();
  // The older source lists the last group first, so index 1 is Camera Roll. This is a reference
  // into older, which must stay unchanged while roll is used.
  const auto& roll = older[1];
  // The album's address is the group's up to its first "&", and finds the group again.
  const auto address = roll->URL();
  ASSERT_TRUE(address);
  // rfind with position 0 can match only at the start, which makes this a test for the prefix.
  EXPECT_EQ(address->rfind("assets-library://group/?id=", 0), 0u);
  EXPECT_EQ(address->find('&'), std::string::npos);
  // With a group present the address comes from the group, so a value set from outside does not
  // replace it.
  roll->setURL("ignored");
  EXPECT_EQ(roll->URL(), address);
  std::shared_ptr<svc::ALAssetsGroup> found;
  // The lookup answers through the queue, so found is read after the run. An address that matches
  // no group ends in a failure with a null group, as the second lookup expects.
  PhotoManager::sharedInstance().asManager().groupForURL(*address, [&](bool ok, std::shared_ptr<svc::ALAssetsGroup> g) {
    EXPECT_TRUE(ok);
    found = std::move(g);
  });
  d_.runUntilIdle();
  ASSERT_TRUE(found);
  EXPECT_EQ(found->name(), "Camera Roll");
  bool missing = true;
  PhotoManager::sharedInstance().asManager().groupForURL("assets-library://group/?id=2E2E", [&](bool ok, auto g) {
    missing = !ok && !g;
  });
  d_.runUntilIdle();
  EXPECT_TRUE(missing);

  std::vector<svc::PhotoObjectPtr> photos;
  PhotoManager::sharedInstance().getPhotosWithGroup(*roll, [&](bool, std::vector<svc::PhotoObjectPtr> list) { photos = list; });
  PhotoManager::sharedInstance().getURLForAssetObj(photos[0], [&](bool, std::optional<std::string> u) { url = u; });
  // url still holds the file address from the first half, so having a value proves little. The
  // prefix check is what shows that the older source has answered, and here without a queue run.
  ASSERT_TRUE(url);
  EXPECT_EQ(url->rfind("assets-library://asset/asset.PNG?id=", 0), 0u);
  // Told to stop, the enumeration ends after the photo it is at.
  PhotoManager::sharedInstance().stopEnumeratePhoto(true);
  // The stop is set before the listing starts. The enumeration still delivers the first of the
  // four photos and reports success, so an early stop does not count as a failure.
  PhotoManager::sharedInstance().getPhotosWithGroup(*roll, [&](bool ok, std::vector<svc::PhotoObjectPtr> list) {
    EXPECT_TRUE(ok);
    photos = list;
  });
  // Cleared because the manager is shared: a stop left on would cut later listings to one photo.
  PhotoManager::sharedInstance().stopEnumeratePhoto(false);
  EXPECT_EQ(photos.size(), 1u);
}

TEST_F(PhotoSourcesTest, ACollectionAndAPhotoAreKeptInTheFieldOfTheirSystemVersion) {
  // An empty fetch result is still an object, so a filled field can be told from an empty one
  // without any photos.
  auto fetch = std::make_shared<svc::PHFetchResult>(std::vector<svc::PHAssetPtr>{});
  auto group = std::make_shared<svc::ALAssetsGroup>(folder_.path(), svc::ALAssetsGroupAlbum);
  auto phAsset = std::make_shared<svc::PHAsset>(svc::PhotoAsset{});
  auto alAsset = std::make_shared<svc::ALAsset>(svc::PhotoAsset{});
  struct Case {
    const char* version;
    svc::PhotoObjectPtr collection, photo;
  };
  for (const Case& c : {Case{"9.3", fetch, phAsset}, Case{"7.1", group, alAsset}}) {
    // The version has to be set before the setters below, as they choose the field by it.
    useSystemVersion(c.version);
    AlbumModel album;
    album.setCollection(c.collection);
    EXPECT_EQ(album.collection(), c.collection) << c.version;
    // Under 9.3 the collection is the fetch result, so fetRes must be set and group null. Under
    // 7.1 the same comparisons turn both expectations around.
    EXPECT_EQ(album.fetRes != nullptr, c.collection == fetch) << c.version;
    EXPECT_EQ(album.group != nullptr, c.collection == group) << c.version;
    PhotoModel model;
    model.setPhotoObj(c.photo);
    EXPECT_EQ(model.photoObj(), c.photo) << c.version;
    EXPECT_EQ(model.phAsset != nullptr, c.photo == phAsset) << c.version;
  }
}

TEST_F(PhotoSourcesTest, TheDefaultAlbumIsFoundByItsChineseNameElseThereIsNone) {
  useSystemVersion("9.3");
  // The camera roll of an English system is not found by its name.
  auto screen = openUpload();
  // The library holds Camera Roll and Screenshots, and neither name is accepted for the default
  // album, so the screen has no album.
  EXPECT_FALSE(screen->groupModel());
  // Without pages the add cell is item 0. A missing default album does not block the picker; it
  // opens with no photos in it.
  auto picker = chooseFromAlbum(screen->collectionView()->cellForItem({0, 0}));
  ASSERT_TRUE(picker);
  EXPECT_TRUE(picker->imageArray().empty());
  EXPECT_EQ(picker->collectView()->numberOfItems(0), 0);
  picker->showLeft();
  settle();
  navigation()->popToRootViewControllerAnimated(false);
  settle();

  // One photo is enough here, while a folder with none would not be listed as an album. It is made
  // before the second screen opens.
  makeAlbum("所有照片", 1);
  screen = openUpload();
  ASSERT_TRUE(screen->groupModel());
  EXPECT_EQ(screen->groupModel()->name, "所有照片");
}

TEST_F(PhotoSourcesTest, ChoicesAreNumberedInTapOrderAndTheNewestTapReplacesTheLast) {
  useSystemVersion("9.3");
  struct Case {
    std::int64_t maxNum;
    std::vector<std::size_t> taps;
    std::vector<std::pair<std::int64_t, std::int64_t>> chosen;
  };
  // Items count from 0 and numbers from 1. With a limit of 2, taps on 0, 1 and 2 first give items
  // 0 and 1 the numbers 1 and 2; the third tap is over the limit, so item 2 takes the place and
  // the number of item 1. With a limit of 1 each tap replaces the one before, which leaves item 3
  // as number 1.
  const std::vector<Case> cases = {
      {0, {0, 1, 2}, {{0, 1}, {1, 2}, {2, 3}}},
      {0, {0, 1, 2, 1}, {{0, 1}, {2, 2}}},  // unchoosing B renumbers C
      {2, {0, 1, 2}, {{0, 1}, {2, 2}}},
      {1, {0, 1, 3}, {{3, 1}}},
      {0, {0, 1, 2, 3}, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}},  // 0 means 5
  };
  for (const auto& c : cases) {
    // A new picker for each case, so the numbering starts again at 1.
    auto picker = openPicker(c.maxNum);
    // The album has four photos, so the limit that 0 stands for is not reached in these cases.
    for (auto item : c.taps) picker->selectBtnDidClicked(item);
    EXPECT_EQ(chosen(*picker), c.chosen) << "max " << c.maxNum;
    navigation()->popToRootViewControllerAnimated(false);
    settle();
  }
}

TEST_F(PhotoSourcesTest, TheSubmitButtonCountsAndHandsOverFullSizePicturesInOrder) {
  useSystemVersion("9.3");
  auto receiver = std::make_shared<Receiver>();
  auto picker = openPicker(0, receiver);
  EXPECT_FALSE(picker->submitBtn()->isEnabled());
  EXPECT_EQ(picker->submitBtn()->currentTitle(), "上传");
  EXPECT_EQ(picker->title(), "Camera Roll");
  // Tapped through the cells' buttons: C, then A.
  auto cellC = std::dynamic_pointer_cast<PhotosCell>(picker->collectView()->cellForItem({0, 2}));
  auto cellA = std::dynamic_pointer_cast<PhotosCell>(picker->collectView()->cellForItem({0, 0}));
  ASSERT_TRUE(cellC && cellA);
  ASSERT_TRUE(d_.tap(cellC->rightBtn()));
  // The cell is looked up again after the first tap instead of using cellA, so this tap goes to
  // the cell that shows item 0 now.
  ASSERT_TRUE(d_.tap(std::dynamic_pointer_cast<PhotosCell>(picker->collectView()->cellForItem({0, 0}))->rightBtn()));
  EXPECT_TRUE(picker->submitBtn()->isEnabled());
  EXPECT_EQ(picker->submitBtn()->currentTitle(), "上传(2)");
  // These two checks only show that both marks are visible. Which photo comes first is proved by
  // the order of the requests below.
  EXPECT_TRUE(d_.isShown(byText("第1页")));
  EXPECT_TRUE(d_.isShown(byText("第2页")));
  picker->submitBtnDidClicked();
  // No queue runs after the submit, so the pictures are handed over inside that call.
  ASSERT_EQ(receiver->received.size(), 2u);
  for (const auto& image : receiver->received) {
    // Size times scale gives pixels, so the check holds whatever scale the picture was made with.
    EXPECT_EQ(image->size().width * image->scale(), 800);
    EXPECT_EQ(image->size().height * image->scale(), 600);
  }
  // C (photo 3) first, each asked for as a whole.
  const auto asked = photos_.record().calls("image");
  // Guards the index size() - 2 below. Only the last two requests are compared, so earlier ones do
  // not disturb the check.
  ASSERT_GE(asked.size(), 2u);
  EXPECT_EQ(asked[asked.size() - 2], (svc::Call{"image", {"IMG_0003.png", "-1", "-1"}}));
  EXPECT_EQ(asked.back(), (svc::Call{"image", {"IMG_0001.png", "-1", "-1"}}));
}

TEST_F(PhotoSourcesTest, TheAlbumPickerFeedsThePageUploadAndKeepsWithinTwenty) {
  useSystemVersion("9.3");
  // A name accepted for the default album, so the picker opens with photos to choose. They are 800
  // wide and the pages added below are 64, which tells the two apart later.
  makeAlbum("相机胶卷", 3, {800, 600});
  auto screen = openUpload();
  for (int i = 0; i < 18; ++i) screen->takePhotoWidgetDidPitchOnImage(photoOf(0x111111, {64, 48}));
  settle();
  auto cell = screen->collectionView()->cellForItem({0, 18});
  // Item 18 is the add cell, behind the pages 0 to 17. It is scrolled into view and then asked for
  // again, so that the tap gets a cell that is on the screen.
  screen->collectionView()->scrollToItem({0, 18}, ui::CollectionViewScrollPosition::Bottom, false);
  settle();
  cell = screen->collectionView()->cellForItem({0, 18});
  ASSERT_TRUE(cell);
  auto picker = chooseFromAlbum(cell);
  ASSERT_TRUE(picker);
  // Twenty pages at most, less the 18 present, leaves 2.
  EXPECT_EQ(picker->maxNum(), 2);
  // The third tap is over the limit and replaces the second choice, so photos 1 and 3 are handed
  // over and the total stops at 20, not 21.
  for (std::size_t item : {0u, 1u, 2u}) picker->selectBtnDidClicked(item);
  picker->submitBtnDidClicked();
  settle();
  EXPECT_EQ(screen->pages().size(), 20u);
  EXPECT_EQ(screen->pages().back().width, 800);
  // One file for each page, so the replaced choice leaves no file behind.
  EXPECT_EQ(uploadFolderFiles().size(), 20u);
}

TEST_F(PhotoSourcesTest, TheChooserChecksItsPermissionsAndLetsTheDelegateTakeOver) {
  struct Case {
    svc::AuthorizationStatus status;
    bool opens;
  };
  // The undecided state opens the picker just as the granted one does; the two refusals show the
  // alert instead.
  for (const Case& c : {Case{svc::AuthorizationStatus::NotDetermined, true},
                        Case{svc::AuthorizationStatus::Authorized, true},
                        Case{svc::AuthorizationStatus::Restricted, false},
                        Case{svc::AuthorizationStatus::Denied, false}}) {
    photos_.setAuthorizationStatus(c.status);
    // The tabs are made when there are none yet. Later rounds reuse them and push a new screen.
    if (!tabs_) showTabs({std::make_shared<BaseViewController>()});
    auto screen = std::make_shared<BaseViewController>();
    navigation()->pushViewController(screen, false);
    settle();
    auto widget = std::make_shared<TakePhotoWidget>();
    // A plain screen does not take the album road over, so the widget opens the system picker
    // itself, unlike with the page upload below.
    widget->setDelegate(screen);
    widget->callSystemAssetsLibrary();
    settle();
    EXPECT_EQ(d_.presented<ui::ImagePickerController>() != nullptr, c.opens) << static_cast<int>(c.status);
    EXPECT_EQ(d_.isShown(byText(TakePhotoWidget::kAlbumDeniedText)), !c.opens) << static_cast<int>(c.status);
    // The type is set in the refused cases too, so it tells which road was chosen and not whether
    // it opened.
    EXPECT_EQ(widget->takePhotoType(), 1u);
    // Either the alert or the picker is up, depending on the case. Both are closed here, or the
    // next round could find one and take it for its own.
    if (auto alert = d_.find(byText("确认"))) d_.tap(alert);
    if (auto picker = d_.presented<ui::ImagePickerController>()) picker->cancel();
    settle();
    navigation()->popToRootViewControllerAnimated(false);
    settle();
  }
  // The loop ends with Denied, so access is given back before the page upload is tried.
  photos_.setAuthorizationStatus(svc::AuthorizationStatus::Authorized);

  // Cancel leaves "none"; the page upload takes the album road over.
  auto screen = openUpload();
  ASSERT_TRUE(d_.tap(screen->collectionView()->cellForItem({0, 0})));
  settle();
  ASSERT_TRUE(d_.tap(byText("取消")));
  settle();
  EXPECT_EQ(screen->takePhotoWidget()->takePhotoType(), 2u);
  EXPECT_FALSE(d_.presentedController());
  ASSERT_TRUE(d_.tap(screen->collectionView()->cellForItem({0, 0})));
  settle();
  ASSERT_TRUE(d_.tap(byText("从相册选取")));
  settle();
  // Access is granted here, so the missing system picker is due to the page upload taking over: it
  // presents its album picker in a navigation controller.
  EXPECT_FALSE(d_.presented<ui::ImagePickerController>());
  EXPECT_TRUE(d_.presented<ui::NavigationController>());
}

}  // namespace
}  // namespace uploadtest
