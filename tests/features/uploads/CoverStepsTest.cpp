// The three roads through the cover and CIP steps, with the exact requests.
#include <filesystem>
#include <functional>

#include "features/uploads/UploadBookInfoViewController.h"
#include "features/uploads/UploadCoverViewController.h"
#include "features/uploads/UploadScanViewController.h"
#include "features/zone/MyAnswerListViewController.h"
#include "tests/features/uploads/UploadFixture.h"

namespace uploadtest {
namespace {

// Walks the cover and CIP photo steps as a user would, by picking photos and tapping, and checks
// the requests that reach the test server. A test opens a step with openCover or coverToCip, gives
// it a photo, taps next, waits for the request and then looks at the screen on top. Protocol
// 110015 creates an answer from the cover, with the CIP photo added on the barcode road, and leads
// to the page upload; 101557 files an application and leads back to the code result. The server's
// records grow through a test, so the counts given to waitFor and the keys given to expectParts
// are totals since its start.
class CoverStepsTest : public UploadFixture {
 protected:
  CoverStepsTest() { giveReferenceLists(); }

  // The lambda holds type and answer by reference, so pushScreen has to run it before openCover
  // returns.
  std::shared_ptr<UploadCoverViewController> openCover(int type, std::shared_ptr<ZoneSelfAnswer> answer) {
    return pushScreen<UploadCoverViewController>(std::string(UploadCoverViewController::kClassName),
                                                 [&](UploadCoverViewController& cover) {
                                                   cover.setType(type);
                                                   cover.setAnswer(answer);
                                                 });
  }
  // Without a barcode the setter isn't called, so the field stays unset instead of holding an
  // empty string. That choice picks the road: unset creates the answer straight from the cover,
  // set goes on to the CIP step.
  static std::shared_ptr<ZoneSelfAnswer> formAnswer(std::optional<std::string> barCode) {
    auto answer = std::make_shared<ZoneSelfAnswer>();
    if (barCode) answer->setBarCode(*barCode);
    answer->setBookName("数学同步");
    answer->setGradeId(17);
    answer->setVolumesId(1);
    answer->setSubjectId(2);
    answer->setBookVersionId(5);
    answer->setVersion("2016");
    return answer;
  }
  // The book form's road with a barcode: a cover photo and "下一步" lead to the CIP step.
  std::shared_ptr<UploadCipViewController> coverToCip() {
    auto cover = openCover(UploadCoverViewController::kFromBookForm, formAnswer("9787555555555"));
    pickPhoto(cover->addButton(), photoOf(0x336699));
    // EXPECT and not ASSERT, because a failing ASSERT returns without a value and this method has
    // to return one. Callers check the result for null instead.
    EXPECT_TRUE(d_.tap(byText("下一步")));
    settle();
    return d_.top<UploadCipViewController>();
  }
  // Each part a JPEG 1024 wide, sent whole with the length the request declared.
  void expectParts(std::int64_t protocol, const std::vector<std::string>& keys) {
    // Takes the parts of all requests made so far for the protocol, in order, so an extra part
    // fails as surely as a missing one. A failing ASSERT in here ends this helper but not the test
    // that called it.
    const auto parts = uploads_.partsOf(protocol);
    std::vector<std::string> sent;
    for (const auto& part : parts) {
      sent.push_back(part.key);
      EXPECT_EQ(part.jpegWidth, 1024) << part.key;
      // 768 fits a 4:3 photo scaled to the width: 1024 * 3 / 4.
      EXPECT_EQ(part.jpegHeight, 768) << part.key;
      // Must stay ahead of the next check, which dereferences the optional.
      ASSERT_TRUE(part.declaredLength) << part.key;
      EXPECT_EQ(static_cast<std::size_t>(*part.declaredLength), part.length) << part.key;
      EXPECT_NE(part.storedAs, part.fileName);
    }
    EXPECT_EQ(sent, keys);
  }
};

TEST_F(CoverStepsTest, ATypedKnownCodeCreatesTheAnswerWithTheCoverAloneAndTheListReloadsItsFirstPage) {
  signInPupil();
  // The known book brings photo values of its own, so the checks on the creation request can tell
  // them from the photo picked here: cover_photo must point into the upload folder and cip_photo
  // must be absent.
  uploads_.addKnownBook("9787111111111", {{"id", 77}, {"book_name", "语文同步练习"}, {"bar_code", "9787111111111"},
                                          {"cover_photo", "/etc/passwd"}, {"cip_photo", "elsewhere.jpg"}});
  auto list = pushScreen<MyAnswerListViewController>(ZoneScreens::kMyAnswersScreen);
  // The list's first load is request 1, which is why the reload after the creation is awaited as
  // request 2.
  ASSERT_TRUE(waitFor(110011, 1));
  auto scan = pushScreen<UploadScanViewController>(std::string(UploadScanViewController::kClassName));
  scan->codeField()->setText("9787111111111");
  ASSERT_TRUE(d_.tap(byText("下一步")));
  ASSERT_TRUE(waitFor(110019, 1));
  settle();
  auto cover = d_.top<UploadCoverViewController>();
  ASSERT_TRUE(cover);
  // Next without a photo gives a message and stays on the step; the two seconds afterwards let the
  // message go.
  ASSERT_TRUE(d_.tap(byText("下一步")));
  EXPECT_TRUE(d_.isShown(byText("请添加封面")));
  d_.advance(std::chrono::seconds(2));

  // A second photo replaces the first in the button and the record; the
  // earlier file stays.
  pickPhoto(cover->addButton(), photoOf(0x336699));
  // A copy of the path, so it still holds the first photo's file once the second photo has changed
  // the record.
  const std::string first = cover->answer()->getCoverPhoto();
  pickPhoto(cover->addButton(), photoOf(0x993366));
  EXPECT_NE(cover->answer()->getCoverPhoto(), first);
  EXPECT_EQ(uploadFolderFiles().size(), 2u);
  EXPECT_TRUE(std::filesystem::exists(first));
  ASSERT_TRUE(d_.tap(byText("下一步")));
  ASSERT_TRUE(waitFor(110015, 1));
  settle();
  expectParts(110015, {"answer_cover"});
  const auto sent = lastArgs(110015)[0];
  EXPECT_EQ(sent["user_id"], 42);
  EXPECT_EQ(sent["flag"], 0);
  EXPECT_EQ(sent["nickname"], "小明");
  EXPECT_NE(sent["cover_photo"].get<std::string>().find("/Upload/"), std::string::npos);
  EXPECT_FALSE(sent.contains("cip_photo"));

  auto upload = d_.top<UploadImagesViewController>();
  ASSERT_TRUE(upload);
  auto created = std::dynamic_pointer_cast<ZoneSelfAnswer>(upload->model());
  ASSERT_TRUE(created);
  // The page upload gets the answer the server created, with id 9001, not the known book's id 77.
  EXPECT_EQ(created->getId(), 9001);
  ASSERT_EQ(addNotices_.size(), 1u);
  // The creation's notice makes the open list load again, and the 0 in its arguments is the first
  // page.
  ASSERT_TRUE(waitFor(110011, 2));
  EXPECT_EQ(lastArgs(110011)[1], 0);
  EXPECT_TRUE(std::filesystem::exists(sent["cover_photo"].get<std::string>()));
  EXPECT_TRUE(list);
}

TEST_F(CoverStepsTest, TheBookFormsRoadSendsTheCoverAloneWithoutABarcodeAndBothWithOne) {
  signInPupil();
  auto cover = openCover(UploadCoverViewController::kFromBookForm, formAnswer(std::nullopt));
  pickPhoto(cover->addButton(), photoOf(0x336699));
  ASSERT_TRUE(d_.tap(byText("下一步")));
  ASSERT_TRUE(waitFor(110015, 1));
  settle();
  expectParts(110015, {"answer_cover"});
  EXPECT_TRUE(d_.top<UploadImagesViewController>());

  // Clears the screens of the first road, but the server keeps its record, so the next creation is
  // request 2.
  navigation()->popToRootViewControllerAnimated(false);
  settle();
  auto cip = coverToCip();
  ASSERT_TRUE(cip);
  EXPECT_FALSE(cip->isFromScanSearch());
  ASSERT_TRUE(d_.tap(byText("下一步")));
  EXPECT_TRUE(d_.isShown(byText("请添加Cip")));
  d_.advance(std::chrono::seconds(2));
  pickPhoto(cip->addButton(), photoOf(0x669933));
  ASSERT_TRUE(d_.tap(byText("下一步")));
  ASSERT_TRUE(waitFor(110015, 2));
  settle();
  const auto parts = uploads_.partsOf(110015);
  // One part from the first road and two from this one: index 0 is the earlier cover, 1 and 2 are
  // the new cover and CIP photo.
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[1].key, "answer_cover");
  EXPECT_EQ(parts[2].key, "answer_cip");
  auto upload = d_.top<UploadImagesViewController>();
  ASSERT_TRUE(upload);
  EXPECT_EQ(std::dynamic_pointer_cast<ZoneSelfAnswer>(upload->model())->getBookName(), "数学同步");
  EXPECT_EQ(addNotices_.size(), 2u);
}

// Pressing next a second time picks no new photo, so it works only while the files saved for the
// first sending still exist.
TEST_F(CoverStepsTest, BackFromThePageUploadNextSendsThePhotosAgainFromTheirFiles) {
  signInPupil();
  // One way to reach a step that is ready to send: open leaves the photos picked and next not yet
  // pressed, and fields names the arguments that must hold paths of existing files.
  struct Road {
    const char* what;
    std::function<std::shared_ptr<UploadPhotoStepViewController>()> open;
    std::vector<const char*> fields;
  };
  const Road roads[] = {
      {"a known book, the cover alone",
       [&]() -> std::shared_ptr<UploadPhotoStepViewController> {
         auto known = std::make_shared<ZoneSelfAnswer>();
         known->setId(77);
         known->setCoverPhoto("elsewhere.jpg");
         auto cover = openCover(UploadCoverViewController::kKnownBook, known);
         pickPhoto(cover->addButton(), photoOf(0x336699));
         return cover;
       },
       {"cover_photo"}},
      {"the book form with a barcode, cover and CIP page",
       [&]() -> std::shared_ptr<UploadPhotoStepViewController> {
         auto cip = coverToCip();
         // A null step is passed on, so that the ASSERT after open reports it under this road's
         // trace.
         if (cip) pickPhoto(cip->addButton(), photoOf(0x669933));
         return cip;
       },
       {"cover_photo", "cip_photo"}},
  };
  // Counts across both roads, because waitFor takes the total: 1 and 2 for the first, 3 and 4 for
  // the second.
  std::size_t sent = 0;
  for (const auto& road : roads) {
    SCOPED_TRACE(road.what);
    auto step = road.open();
    ASSERT_TRUE(step);
    for (int round = 1; round <= 2; ++round) {
      SCOPED_TRACE(round);
      ASSERT_TRUE(d_.tap(byText("下一步")));
      ASSERT_TRUE(waitFor(110015, ++sent));
      settle();
      ASSERT_TRUE(d_.top<UploadImagesViewController>());
      const auto args = lastArgs(110015)[0];
      for (const char* field : road.fields) {
        EXPECT_TRUE(std::filesystem::exists(args[field].get<std::string>())) << field;
      }
      navigation()->popViewControllerAnimated(false);
      settle();
      // Compares the instance, so a fresh step of the same class would fail: the photos live on in
      // the one that was left.
      ASSERT_EQ(d_.topController(), step);
    }
    navigation()->popToRootViewControllerAnimated(false);
    settle();
  }
  // Every round sent its photos whole.
  expectParts(110015, {"answer_cover", "answer_cover", "answer_cover", "answer_cip", "answer_cover", "answer_cip"});
  EXPECT_EQ(uploads_.createdAnswers(), 4u);
}

TEST_F(CoverStepsTest, TheCodeSearchRoadFilesAnApplicationAndReturnsToTheCodeResultTellingNoList) {
  signInPupil();
  // A placeholder for the code result screen, put on the stack by hand so that the end of this
  // road has a screen to return to.
  auto result = std::make_shared<PlaceholderViewController>("CodeResultViewController");
  showTabs({std::make_shared<BaseViewController>()});
  navigation()->pushViewController(result, false);
  settle();
  auto answer = std::make_shared<ZoneSelfAnswer>();
  answer->setBarCode("9787666666666");
  auto cover = openCover(UploadCoverViewController::kFromCodeSearch, answer);
  pickPhoto(cover->addButton(), photoOf(0x336699));
  ASSERT_TRUE(d_.tap(byText("下一步")));
  settle();
  auto cip = d_.top<UploadCipViewController>();
  ASSERT_TRUE(cip);
  EXPECT_TRUE(cip->isFromScanSearch());
  pickPhoto(cip->addButton(), photoOf(0x669933));
  ASSERT_TRUE(d_.tap(byText("下一步")));
  ASSERT_TRUE(waitFor(101557, 1));
  settle();
  // The application names its parts cover_photo and cip_photo, unlike the creation's answer_cover
  // and answer_cip.
  expectParts(101557, {"cover_photo", "cip_photo"});
  const auto sent = lastArgs(101557)[0];
  EXPECT_EQ(sent["bar_code"], "9787666666666");
  EXPECT_EQ(sent["apply_user_id"], 42);
  // The road ends two screens back, past both photo steps, and without an add notice or a creation
  // request.
  EXPECT_EQ(d_.topController(), result);
  EXPECT_TRUE(addNotices_.empty());
  EXPECT_TRUE(requestsOf(110015).empty());
  EXPECT_TRUE(std::filesystem::exists(sent["cover_photo"].get<std::string>()));
}

TEST_F(CoverStepsTest, AFailedCreationKeepsThePhotosAndNextMayBePressedAgain) {
  signInPupil();
  // The app still acts as user 42 while the server now knows the device as 43, so the creation is
  // refused.
  server_.identity().signIn(searchtest::kUuid, 43);  // the device now belongs to another user
  auto cover = openCover(UploadCoverViewController::kFromBookForm, formAnswer(std::nullopt));
  pickPhoto(cover->addButton(), photoOf(0x336699));
  ASSERT_TRUE(d_.tap(byText("下一步")));
  ASSERT_TRUE(waitFor(110015, 1));
  settle();
  EXPECT_EQ(d_.topController(), cover);
  EXPECT_EQ(uploadFolderFiles().size(), 1u);
  server_.identity().signIn(searchtest::kUuid, 42);
  // No photo is picked again: the retry uses the one kept by the cover step.
  ASSERT_TRUE(d_.tap(byText("下一步")));
  ASSERT_TRUE(waitFor(110015, 2));
  settle();
  EXPECT_TRUE(d_.top<UploadImagesViewController>());
}

}  // namespace
}  // namespace uploadtest
