// The page-by-page upload: runs, failures, the running screen found again.
#include <random>
#include <set>

#include "features/zone/MyAnswerListViewController.h"
#include "tests/peer/SlowBodyProxy.h"
#include "tests/features/uploads/UploadFixture.h"

namespace uploadtest {
namespace {

// Runs the page upload screen against the test server: photos are added, the confirm button starts
// a run, and pages go out one per request, the next one a second after the reply. Answers use
// protocol 110009 and papers 110031. While a run lasts, global_->uploadingViewController holds the
// screen, which is how it is found again after being left; the end of a run or a failure clears
// it. Pages that got through are announced in one notice per run, collected in uploadNotices_. The
// clock is moved by hand, so a test must wait for a request before it advances the second that
// follows it.
class PageUploadTest : public UploadFixture {
 protected:
  // Runs the upload until no page is left or it stops: each reply, then the
  // second before the next page.
  void runUpload(std::int64_t protocol, std::size_t pages) {
    // Taken before the tap, so a later run waits for its own requests: after three earlier pages,
    // the first one awaited is number 4.
    const auto before = requestsOf(protocol).size();
    ASSERT_TRUE(d_.tap(byText("确认上传")));
    for (std::size_t i = 1; i <= pages; ++i) {
      ASSERT_TRUE(waitFor(protocol, before + i));
      // The last page gets its second too, so the run can finish before settle.
      d_.advance(std::chrono::milliseconds(1000));
    }
    settle();
  }
  // Gives 0 both for a model that isn't an answer and for an answer whose page list was never set.
  std::size_t answerPages(const UploadImagesViewController& screen) const {
    auto answer = std::dynamic_pointer_cast<ZoneSelfAnswer>(screen.model());
    return answer && answer->hasSubAnswerPathList() ? answer->getSubAnswerPathList()->size() : 0;
  }
  // A notice may carry an answer or a paper, so the answer is tried first and then the paper; a
  // missing model or another type counts as 0 pages.
  static std::size_t noticePages(const fnd::Notification& notice) {
    const auto* model = notice.value<QModelPtr>("UploadModel");
    if (auto answer = model ? std::dynamic_pointer_cast<ZoneSelfAnswer>(*model) : nullptr) {
      return answer->getSubAnswerPathList()->size();
    }
    auto paper = model ? std::dynamic_pointer_cast<ZoneSelfPaper>(*model) : nullptr;
    return paper ? paper->getPaperImgList()->size() : 0;
  }
};

TEST_F(PageUploadTest, ThreePhotosGoOneARequestASecondAfterEachReplyAndAreAnnouncedOnce) {
  signInPupil();
  auto screen = openUpload();
  ASSERT_TRUE(screen);
  EXPECT_TRUE(screen->rightButton()->isHidden());
  for (std::uint32_t rgb : {0x112233u, 0x445566u, 0x778899u}) addCameraPhoto(*screen, rgb);
  EXPECT_FALSE(screen->rightButton()->isHidden());
  EXPECT_EQ(uploadFolderFiles().size(), 3u);

  ASSERT_TRUE(d_.tap(byText("确认上传")));
  ASSERT_TRUE(waitFor(110009, 1));
  // Uploading: no add cell, the first cell with the bar, the rest waiting.
  EXPECT_TRUE(screen->isUploading());
  // Set for the length of the run and empty again after it, as checked further down.
  EXPECT_EQ(global_->uploadingViewController, screen);
  EXPECT_TRUE(d_.isShown(byText("上传中请勿中断"))) << ::testing::PrintToString(d_.visibleTexts());
  // Three photos and no add cell; with the add cell it would be four.
  EXPECT_EQ(screen->collectionView()->numberOfItems(0), 3);
  auto first = screen->uploadCell();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->cellType(), UploadImageCell::kUploading);
  EXPECT_DOUBLE_EQ(first->progress(), 1.0);  // the body went out whole
  EXPECT_TRUE(d_.isShown(byText("等待中")));
  // Not before the second is over.
  d_.advance(std::chrono::milliseconds(990));
  EXPECT_EQ(requestsOf(110009).size(), 1u);
  d_.advance(std::chrono::milliseconds(10));
  ASSERT_TRUE(waitFor(110009, 2));
  d_.advance(std::chrono::seconds(1));
  ASSERT_TRUE(waitFor(110009, 3));
  d_.advance(std::chrono::seconds(1));
  settle();

  const auto arrivals = uploads_.pageArrivals();
  ASSERT_EQ(arrivals.size(), 3u);
  // Measured between arrivals at the server, so this also catches two pages sent together that the
  // counts above would miss.
  EXPECT_GE(arrivals[1] - arrivals[0], 1000);
  EXPECT_GE(arrivals[2] - arrivals[1], 1000);
  for (const auto& request : requestsOf(110009)) {
    const auto args = request.reqJson["args"];
    EXPECT_EQ(args[0], 0);
    EXPECT_EQ(args[1], 0);
    EXPECT_EQ(args[2]["id"], 9001);
    EXPECT_EQ(args[2]["user_id"], 42);
    EXPECT_EQ(args[2]["answer_type"], 0);
    EXPECT_EQ(request.fileKeys(), std::vector<std::string>{"answer"});
  }
  for (const auto& part : uploads_.partsOf(110009)) {
    EXPECT_EQ(part.jpegWidth, 1024);
    // A missing length becomes -1, which turns into the largest size_t and so can't match a real
    // length.
    EXPECT_EQ(static_cast<std::size_t>(part.declaredLength.value_or(-1)), part.length);
  }
  EXPECT_EQ(eventCount("3answer_upload"), 4u);
  // One notice for the whole run, carrying the model with its three pages, and not one per page.
  ASSERT_EQ(uploadNotices_.size(), 1u);
  EXPECT_EQ(noticePages(uploadNotices_[0]), 3u);
  EXPECT_EQ(*uploadNotices_[0].value<bool>("IsContinueAdd"), false);
  EXPECT_FALSE(screen->isUploading());
  EXPECT_FALSE(global_->uploadingViewController);
  EXPECT_TRUE(screen->showsAddCell());
  // The button depends on unsent photos, and the run has used them up.
  EXPECT_TRUE(screen->rightButton()->isHidden());
  // The sent photos' files stay where they were saved.
  EXPECT_EQ(uploadFolderFiles().size(), 3u);

  // A second run adds only its own pages.
  addCameraPhoto(*screen, 0xAABBCC);
  runUpload(110009, 1);
  ASSERT_EQ(uploadNotices_.size(), 2u);
  // The three pages of the first run plus the new one; sending the old photos again would give
  // more.
  EXPECT_EQ(answerPages(*screen), 4u);
}

// A server that reads the page slowly: cell 0's bar moves part by part on
// the main queue, and the bar of no other cell moves.
TEST_F(PageUploadTest, ASlowlyReadPageMovesTheFirstCellsBarStepByStep) {
  signInPupil();
  auto screen = openUpload();
  // Noise does not compress: a tall page of it is megabytes, more than the
  // sending side's own buffers take in before the server reads.
  std::vector<std::uint8_t> rgba(1200u * 3600u * 4u);
  // The fixed seed gives the same noise, and so the same body size, on each run.
  std::minstd_rand noise(7);
  // Every fourth byte is alpha and stays 255, so the page is opaque; the other three get noise.
  for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = (i % 4 == 3) ? 255 : static_cast<std::uint8_t>(noise());
  screen->takePhotoWidgetDidPitchOnImage(ui::Image::fromPixels(1200, 3600, std::move(rgba)));
  addCameraPhoto(*screen, 0x445566);
  peer::SlowBodyProxy proxy(server_.http().port(), 8 * 1024);
  // Puts the relayed address in place before the tap, so that the page requests go through the
  // proxy.
  global_->reqManager()->add(TqnReqManager::kProgress,
                             QKHttpPostRequester::requesterWithAddress(proxy.relayed(server_.mainUrl())));

  ASSERT_TRUE(d_.tap(byText("确认上传")));
  auto cell = screen->uploadCell();
  ASSERT_TRUE(cell);
  std::vector<double> seen;
  // Notes a value only when it differs from the last one noted. A bar that jumped back would leave
  // a smaller value behind a larger one, which the is_sorted check then finds.
  const auto record = [&] {
    if (cell->progress() > 0 && (seen.empty() || seen.back() != cell->progress())) seen.push_back(cell->progress());
  };
  // Each allowance lets some more of the body through; the bar follows.
  for (int step = 0; step < 100 && requestsOf(110009).empty() && seen.size() < 4; ++step) {
    const auto before = seen.size();
    proxy.allow(32 * 1024);
    // The result is ignored on purpose: an allowance may disappear into buffers without moving the
    // bar, and then the wait ends after 500 ms and the next step allows more.
    d_.runUntil([&] {
      record();
      return seen.size() > before;
    }, std::chrono::milliseconds(500));
  }
  // The loop may stop with much of the body still held back; without this the bar would not reach
  // 1.0.
  proxy.openFully();
  // The whole body's value comes before the reply is handled.
  ASSERT_TRUE(d_.runUntil([&] {
    record();
    return !seen.empty() && seen.back() == 1.0;
  }));
  std::set<double> distinct(seen.begin(), seen.end());
  // Three different values prove steps in between, since a bar that jumped to the end would show
  // just 1.0.
  EXPECT_GE(distinct.size(), 3u) << ::testing::PrintToString(seen);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << ::testing::PrintToString(seen);
  EXPECT_EQ(seen.back(), 1.0);
  // The waiting cell's bar stayed where it was.
  auto waiting = std::dynamic_pointer_cast<UploadImageCell>(screen->collectionView()->cellForItem({0, 1}));
  ASSERT_TRUE(waiting);
  EXPECT_EQ(waiting->progress(), 0.0);
  // Lets both pages finish, so the run is over before the proxy and the screen go away.
  ASSERT_TRUE(waitFor(110009, 1));
  d_.advance(std::chrono::seconds(1));
  ASSERT_TRUE(waitFor(110009, 2));
  d_.advance(std::chrono::seconds(1));
  settle();
}

TEST_F(PageUploadTest, APapersPagesCarryThePhotosSizeAndItsPageCount) {
  signInPupil();
  auto paper = std::make_shared<ZoneSelfPaper>();
  paper->setId(501);
  auto screen = pushScreen<UploadImagesViewController>(std::string(UploadImagesViewController::kClassName),
                                                       [&](UploadImagesViewController& s) { s.setModel(paper); });
  EXPECT_TRUE(d_.isShown(byText("上传试卷")));
  // Three different greys: 0x101010, 0x202020 and 0x303030.
  for (int i = 0; i < 3; ++i) addCameraPhoto(*screen, 0x101010u * static_cast<std::uint32_t>(i + 1));
  runUpload(110031, 3);
  const auto args = lastArgs(110031)[0];
  EXPECT_EQ(args["paper_id"], 501);
  // The size of the photo as taken, 1600 by 1200, not that of a JPEG scaled to 1024 wide.
  EXPECT_EQ(args["img_width"], 1600);
  EXPECT_EQ(args["img_high"], 1200);
  EXPECT_EQ(requestsOf(110031).back().fileKeys(), std::vector<std::string>{"paper"});
  ASSERT_EQ(uploadNotices_.size(), 1u);
  // Read from the test's own pointer: the screen updates the very paper it was given, both the
  // count and the list.
  EXPECT_EQ(paper->getImgNum(), 3);
  EXPECT_EQ(paper->getPaperImgList()->size(), 3u);
}

TEST_F(PageUploadTest, AFailureKeepsTheRestAnnouncesWhatWentAndTheRetrySendsTheFailedPhoto) {
  signInPupil();
  auto screen = openUpload();
  for (std::uint32_t rgb : {0x112233u, 0x445566u, 0x778899u}) addCameraPhoto(*screen, rgb);
  // Page 1 gets through and page 2 is refused, so the run stops with both sent and unsent photos.
  uploads_.failPageCall(2);
  ASSERT_TRUE(d_.tap(byText("确认上传")));
  ASSERT_TRUE(waitFor(110009, 1));
  d_.advance(std::chrono::seconds(1));
  ASSERT_TRUE(waitFor(110009, 2));
  EXPECT_TRUE(d_.isShown(byText("上传失败,请继续上传")));
  // Three photos less the one that was sent: the failed page stays in the list with the one behind
  // it.
  EXPECT_EQ(screen->pages().size(), 2u);
  EXPECT_FALSE(screen->rightButton()->isHidden());
  EXPECT_FALSE(global_->uploadingViewController);
  EXPECT_TRUE(d_.isShown(byText("上传中请勿中断")));
  // Page 1 reached the model and the lists at once.
  ASSERT_EQ(uploadNotices_.size(), 1u);
  EXPECT_EQ(noticePages(uploadNotices_[0]), 1u);
  EXPECT_EQ(uploadFolderFiles().size(), 3u);

  d_.advance(std::chrono::seconds(2));
  // Requests count from 0, so [1] is the refused page and [2] below is its retry. The same file
  // name shows that the failed photo is neither skipped nor replaced.
  const auto failedName = requestsOf(110009)[1].files.at(0).fileName;
  ASSERT_TRUE(d_.tap(byText("确认上传")));
  ASSERT_TRUE(waitFor(110009, 3));
  EXPECT_EQ(requestsOf(110009)[2].files.at(0).fileName, failedName);
  d_.advance(std::chrono::seconds(1));
  ASSERT_TRUE(waitFor(110009, 4));
  d_.advance(std::chrono::seconds(1));
  settle();
  // One notice for the page before the failure and one for the retry's two pages, which makes 1 +
  // 2 = 3 pages on the answer.
  ASSERT_EQ(uploadNotices_.size(), 2u);
  EXPECT_EQ(answerPages(*screen), 3u);
  EXPECT_EQ(uploadFolderFiles().size(), 3u);
}

TEST_F(PageUploadTest, AScreenClosedAfterAFailedPageIsFreedAndTakesItsUnsentPhotosAlong) {
  signInPupil();
  std::weak_ptr<UploadImagesViewController> closed;
  {
    // The block drops the test's own shared pointer; if it lived on, the screen could never be
    // freed and the expiry check below would fail.
    auto screen = openUpload();
    for (std::uint32_t rgb : {0x112233u, 0x445566u}) addCameraPhoto(*screen, rgb);
    closed = screen;
  }
  uploads_.failPageCall(1);
  ASSERT_TRUE(d_.tap(byText("确认上传")));
  ASSERT_TRUE(waitFor(110009, 1));
  EXPECT_TRUE(d_.isShown(byText("上传失败,请继续上传")));
  EXPECT_FALSE(global_->uploadingViewController);
  EXPECT_EQ(uploadFolderFiles().size(), 2u);

  d_.advance(std::chrono::seconds(2));  // the message goes
  // The lock still succeeds here, because the navigation stack owns the screen until this tap
  // closes it.
  ASSERT_TRUE(d_.tap(closed.lock()->leftButton()));
  settle();
  // The request thread may let go of its listener a moment after the outcome.
  EXPECT_TRUE(d_.runUntil([&] { return closed.expired(); })) << "something still holds the closed screen";
  // Neither photo was sent, so both files go with the screen; files of sent photos stay, as the
  // three-photo run shows.
  EXPECT_TRUE(uploadFolderFiles().empty());
}

TEST_F(PageUploadTest, ANetworkFailureHasItsOwnText) {
  signInPupil();
  auto screen = openUpload();
  addCameraPhoto(*screen, 0x112233);
  // Nothing listens there: the request fails without an answer.
  global_->reqManager()->add(TqnReqManager::kProgress,
                             QKHttpPostRequester::requesterWithAddress("http://127.0.0.1:9/Tqn2014/qelto"));
  ASSERT_TRUE(d_.tap(byText("确认上传")));
  // Waits for the text and not for a request, since none reaches the test server.
  ASSERT_TRUE(d_.runUntil([&] { return d_.isShown(byText("网络出问题了,请稍候上传")); }));
  EXPECT_FALSE(global_->uploadingViewController);
}

TEST_F(PageUploadTest, TwentyPhotosAreTheMost) {
  auto screen = openUpload();
  for (int i = 0; i < 20; ++i) screen->takePhotoWidgetDidPitchOnImage(photoOf(0x010203u * static_cast<std::uint32_t>(i), {64, 48}));
  settle();
  // Twenty photos and the add cell, which stays even at the limit.
  EXPECT_EQ(screen->collectionView()->numberOfItems(0), 21);
  auto cell = screen->collectionView()->cellForItem({0, 3});
  ASSERT_TRUE(cell);
  ASSERT_TRUE(d_.tap(cell));
  EXPECT_TRUE(d_.isShown(byText("每次最多上传20张")));
  EXPECT_FALSE(d_.isShown(byText("拍照上传")));
  // The message has to be gone before the next part, or the last check would find this one still
  // on the screen.
  d_.advance(std::chrono::seconds(2));
  // While they are sent there is no add cell, and a tap says nothing.
  screen->uploadImages();
  settle();
  EXPECT_EQ(screen->collectionView()->numberOfItems(0), 20);
  ASSERT_TRUE(d_.tap(screen->collectionView()->cellForItem({0, 3})));
  EXPECT_FALSE(d_.isShown(byText("每次最多上传20张")));
}

TEST_F(PageUploadTest, BackFollowsHowTheScreenWasOpened) {
  // What decides where back leads: with the answer list below and no continued adding it skips the
  // cover and CIP screens and lands on the list. With continued adding, or without a list, it goes
  // one screen back to the CIP step.
  struct Case {
    bool listBelow;
    bool continueAdd;
    const char* expectedTop;  // class name, or "root"
  };
  for (const Case& c : {Case{true, false, "MyAnswerListViewController"}, Case{true, true, "UploadCipViewController"},
                        Case{false, false, "UploadCipViewController"}}) {
    // A fresh stack for each case, so that a list pushed by an earlier one can't be found.
    showTabs({std::make_shared<BaseViewController>()});
    if (c.listBelow) navigation()->pushViewController(ScreenRegistry::create(ZoneScreens::kMyAnswersScreen), false);
    navigation()->pushViewController(ScreenRegistry::create("UploadCoverViewController"), false);
    navigation()->pushViewController(ScreenRegistry::create("UploadCipViewController"), false);
    settle();
    auto screen = openUpload(9001, c.continueAdd);
    ASSERT_TRUE(d_.tap(screen->leftButton()));
    settle();
    EXPECT_TRUE(d_.topController()->isKindOf(c.expectedTop)) << c.listBelow << c.continueAdd;
    awaitActions();
  }
}

TEST_F(PageUploadTest, TheRunningScreenComesBackOnOneStackAndAnotherAnswerIsRefused) {
  signInPupil();
  auto first = std::make_shared<BaseViewController>();
  auto second = std::make_shared<BaseViewController>();
  showTabs({first, second});
  auto answer = std::make_shared<ZoneSelfAnswer>();
  answer->setId(9001);
  auto shown = UploadImages::showForModel(*first->navigationController(), answer);
  auto screen = std::dynamic_pointer_cast<UploadImagesViewController>(shown);
  ASSERT_TRUE(screen);
  settle();
  // Delays the replies, so that the run is plainly still going while the screen changes stacks.
  uploads_.setReplyDelay(std::chrono::milliseconds(50));
  for (std::uint32_t rgb : {0x112233u, 0x445566u}) addCameraPhoto(*screen, rgb);
  ASSERT_TRUE(d_.tap(byText("确认上传")));
  ASSERT_TRUE(waitFor(110009, 1));
  // Left while the run goes on.
  first->navigationController()->popViewControllerAnimated(false);
  settle();
  // Popping the screen doesn't stop the run; the test and uploadingViewController still hold it.
  EXPECT_TRUE(screen->isUploading());

  // The list's row (a copy of the same answer) on the other tab gets the same
  // instance, taken off the first tab's stack.
  auto row = std::make_shared<ZoneSelfAnswer>();
  row->setId(9001);
  // Back on the first tab, so that the next call has a stack to take it from; a controller may sit
  // on one stack at a time.
  first->navigationController()->pushViewController(screen, false);
  settle();
  auto again = UploadImages::showForModel(*second->navigationController(), row);
  settle();
  EXPECT_EQ(again, screen);
  // The screen takes over the caller's object, so the pages are collected in the row from now on.
  EXPECT_EQ(screen->model(), row);
  EXPECT_EQ(screen->navigationController(), second->navigationController());
  const auto& firstStack = first->navigationController()->viewControllers();
  EXPECT_EQ(std::count(firstStack.begin(), firstStack.end(), again), 0);

  auto other = std::make_shared<ZoneSelfAnswer>();
  other->setId(9002);
  // Id 9002 isn't the answer being sent, so the call gives null and leaves the run alone.
  EXPECT_FALSE(UploadImages::showForModel(*second->navigationController(), other));

  d_.advance(std::chrono::seconds(1));
  ASSERT_TRUE(waitFor(110009, 2));
  d_.advance(std::chrono::seconds(1));
  settle();
  EXPECT_FALSE(screen->isUploading());
  ASSERT_EQ(uploadNotices_.size(), 1u);
  // Page 1 went out before the model was swapped and page 2 after it, yet the row has both: pages
  // already sent are carried over to the new object.
  EXPECT_EQ(row->getSubAnswerPathList()->size(), 2u);
}

}  // namespace
}  // namespace uploadtest
