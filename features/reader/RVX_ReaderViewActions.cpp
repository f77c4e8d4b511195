// The reader's actions: the bottom bar's share, collect and download, the
// settings panel's report, public or private and add pages, and translate.
#include "app/ScreenRegistry.h"
#include "app/TqnNotifications.h"
#include "app/base/BaseViewController.h"
#include "app/base/UploadEntry.h"
#include "app/models/ZoneReadingContext.h"
#include "app/share/TqnSharing.h"
#include "app/views/ProgressHUDExtension.h"
#include "app/views/TqnAlertView.h"
#include "features/reader/RVX_ReaderView.h"

#include "framework/Request/QCommContext.h"
#include "models/community/AdvertsAndStatistics.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/NavigationController.h"
#include "services/request/TqnReqManager.h"
#include "services/request/TqnWaitingDialogTaskListener.h"
#include "services/state/TqnGlobalData.h"
#include "services/storage/TqnDataBase.h"

namespace {

using ZoneSelfAnswerExtension::kFromMyAnswers;

// Null when the app has no global data; the request methods below then return before sending, and
// their completion block doesn't run.
std::shared_ptr<TqnReqManager> reqManager() {
  const auto global = BaseViewController::globalData();
  return global ? global->reqManager() : nullptr;
}

// The callers set the reprint flag before calling this, so a listener that reads the posted answer
// finds it in agreement with the posted status. The answer goes out as the shared object itself,
// not a copy.
void postCollectStatus(bool collected, const std::shared_ptr<ZoneSelfAnswer>& answer) {
  fnd::NotificationCenter::defaultCenter().post(
      tqnnote::kMyAnswerCollectStatusChanged, nullptr,
      {{tqnnote::kCollectStatus, collected}, {tqnnote::kCollectAnswer, answer}});
}

}  // namespace

bool RVX_ReaderView::needLogin() {
  if (auto controller = viewController()) return controller->needLogin();
  // Without a screen there is no way to sign in: only a signed-in user goes on.
  return !BaseViewController::hasStoredUser();
}

void RVX_ReaderView::showText(const std::string& text) { ProgressHUDExtension::showOnlyText(text, self()); }

// The request's waiting dialog covers the hosting screen; the block runs only
// while the reader lives.
template <class Block>
static std::shared_ptr<TqnWaitingDialogTaskListener> readerListener(RVX_ReaderView& reader, Block block) {
  // shared_from_this() needs the reader to be owned by a shared_ptr already, which holds for a
  // view made with create().
  auto weak = std::weak_ptr<RVX_ReaderView>(std::static_pointer_cast<RVX_ReaderView>(reader.shared_from_this()));
  // The block receives the live reader as an argument, so the request blocks below use it directly
  // and need not capture it themselves.
  return TqnWaitingDialogTaskListener::listenerWithController(
      reader.viewController(), QReqTaskListener::bindToOwner(weak, std::move(block)));
}

// Only the collect case uses `completion`: it is handed on to the collect or the delete request.
// Share and download drop it, and an early return for a missing login or model leaves it uncalled.
void RVX_ReaderView::bottomViewActionWithType(unsigned type, std::function<void()> completion) {
  switch (type) {
    case RVX_BottomView::kShare: {
      auto panel = ScreenRegistry::createView<TqnShareAlertViewProtocol>(tqnshare::kTqnShareAlertView);
      // The panel comes back as its protocol type, so this cast checks that it is a view too. The
      // result serves only for the check; the panel is still driven through the protocol.
      auto view = std::dynamic_pointer_cast<ui::View>(panel);
      if (!panel || !view) return;
      panel->setShareDelegate(self());
      panel->showInView(self());
      break;
    }
    case RVX_BottomView::kCollect: {
      if (needLogin() || !model_) return;
      // An absent flag counts as not collected, so the tap collects. Only a flag that is present
      // and true leads on to the question about removing the answer.
      if (!model_->hasReprintFlag() || !model_->getReprintFlag()) {
        collectToMyZoneRequestWithCompletion(
            [weak = std::weak_ptr<RVX_ReaderView>(self()), completion = std::move(completion)] {
              if (completion) completion();
              if (auto reader = weak.lock()) reader->showText(kCollectedText);
            });
        return;
      }
      auto alert = TqnAlertView::alertViewWithTitle(std::nullopt, std::string(kUncollectText), std::string("取消"),
                                                    std::string("确定"));
      // Just the right button gets a block, so the request goes out on confirmation alone. The
      // alert keeps the block, and the weak reference stops it from keeping the reader alive.
      alert->setRightBlock([weak = std::weak_ptr<RVX_ReaderView>(self()), completion = std::move(completion)] {
        if (auto reader = weak.lock()) reader->deleteMyCollectionAnswerRewueatWithCompletion(completion);
      });
      alert->showInView(self());
      break;
    }
    case RVX_BottomView::kDownload: {
      if (needLogin() || !model_) return;
      // An answer whose collected flag is absent counts as not collected: it is collected first.
      const bool collected = model_->hasReprintFlag() && model_->getReprintFlag();
      // One of the user's own answers downloads at once, even with no reprint flag. Any other
      // answer needs the flag to be true: with false it first goes through the collect request
      // below, and the download starts from that request's result.
      if (ZoneSelfAnswerExtension::fromType(*model_) == kFromMyAnswers || collected) {
        downloadAnswer();
        return;
      }
      // Handing over a block switches off the bar refresh that the collect request does by itself,
      // so this block calls updateUI() before it opens the download sheet.
      collectToMyZoneRequestWithCompletion([weak = std::weak_ptr<RVX_ReaderView>(self())] {
        if (auto reader = weak.lock()) {
          reader->bottomView()->updateUI();
          reader->downloadAnswer();
        }
      });
      break;
    }
    default:
      break;
  }
}

void RVX_ReaderView::shareAlertViewDidShareWithType(int type) {
  TqnShareService::shared()->shareAnswer(type, model_);
}

// Indexes 0, 1 and 2 are the report reasons and are sent on unchanged as the feedback type. Any
// other index, such as -1 or 3, sends nothing.
void RVX_ReaderView::actionSheet(TqnActionSheet&, long clickedButtonAtIndex) {
  if (clickedButtonAtIndex >= 0 && clickedButtonAtIndex < 3) feedbackWithfeedbackType(clickedButtonAtIndex);
}

// Sends a small new record instead of the model, so the model on screen stays as it is until the
// result arrives. Without a model or a request manager it returns silently and `completion` is not
// run.
void RVX_ReaderView::collectToMyZoneRequestWithCompletion(Block completion) {
  const auto manager = reqManager();
  if (!model_ || !manager) return;
  auto record = std::make_shared<ZoneSelfAnswer>();
  if (model_->hasId()) record->setId(model_->getId());
  // The two ids change roles here: the record's user is the signed-in one who collects, while the
  // answer's own user id goes into the owner field.
  record->setUserId(TqnStoredUser::userId());
  if (model_->hasUserId()) record->setOwnerId(model_->getUserId());
  if (model_->hasAnswerType()) record->setAnswerType(model_->getAnswerType());
  manager->collectAnswer(
      record, TqnReqManager::kHttp,
      readerListener(*this, [completion = std::move(completion)](RVX_ReaderView& reader,
                                                                 const std::shared_ptr<QReqResultContext>&) {
        reader.model_->setReprintFlag(true);
        postCollectStatus(true, reader.model_);
        // A given block takes over the refresh of the bottom bar; the bar is refreshed here only
        // when there is none.
        if (completion) {
          completion();
        } else {
          reader.bottomView_->updateUI();
        }
      }));
}

// Undoes a collection: the request takes a list, so the single record is wrapped in one. Local
// traces are removed only once the result is in, so a request that never answers leaves the flag,
// the database rows and the download mark untouched.
void RVX_ReaderView::deleteMyCollectionAnswerRewueatWithCompletion(Block completion) {
  const auto manager = reqManager();
  if (!model_ || !manager) return;
  auto record = std::make_shared<ZoneSelfAnswer>();
  if (model_->hasId()) record->setId(model_->getId());
  record->setUserId(TqnStoredUser::userId());
  if (model_->hasFlag()) record->setFlag(model_->getFlag());
  if (model_->hasAnswerType()) record->setAnswerType(model_->getAnswerType());
  auto list = std::make_shared<ZoneSelfAnswerList>();
  list->add(record);
  manager->deleteMyAnswerWithList(
      list, TqnReqManager::kHttp,
      readerListener(*this, [completion = std::move(completion)](RVX_ReaderView& reader,
                                                                 const std::shared_ptr<QReqResultContext>&) {
        reader.model_->setReprintFlag(false);
        postCollectStatus(false, reader.model_);
        // Removing a collected answer also removes its download, as the confirmation text tells
        // the user. Both the download row and the answer's row in the list table go.
        if (auto database = BaseViewController::database()) {
          database->deleteMyDownloadAnswer(*reader.model_);
          database->deleteZoneListModel(*reader.model_, TqnDataBase::kListTypeAnswer);
        }
        // Cleared outside the database check, so the model stops counting as downloaded even when
        // there is no database.
        ZoneSelfAnswerExtension::setHasDownload(*reader.model_, false);
        if (completion) completion();
        // Unlike the collect request, this refreshes the bar whether or not a block was given, and
        // does it last, after the reprint flag and the download mark have both changed.
        reader.bottomView_->updateUI();
      }));
}

void RVX_ReaderView::setFriendCouldSeeRequestWithCompletion(Block completion) {
  const auto manager = reqManager();
  if (!model_ || !manager) return;
  // Used twice, for the record that is sent and for the model once the result arrives. A stored 0
  // gives 1 and a stored 1 gives 0.
  const auto flipped = [](const ZoneSelfAnswer& answer) {
    return answer.hasFriendVisible() && answer.getFriendVisible() == 0 ? 1 : 0;
  };
  auto record = std::make_shared<ZoneSelfAnswer>();
  record->setFriendVisible(flipped(*model_));
  if (model_->hasId()) record->setId(model_->getId());
  record->setUserId(TqnStoredUser::userId());
  if (model_->hasFlag()) record->setFlag(model_->getFlag());
  if (model_->hasAnswerType()) record->setAnswerType(model_->getAnswerType());
  manager->setMyAnswerFriendCouldSee(
      record, TqnReqManager::kHttp,
      readerListener(*this, [completion = std::move(completion), flipped](
                                RVX_ReaderView& reader, const std::shared_ptr<QReqResultContext>&) {
        // The model still holds the old value up to here, so flipping it now gives the value that
        // was sent, provided nothing else changed it in between. Flipping it earlier would turn
        // this step into a flip back.
        reader.model_->setFriendVisible(flipped(*reader.model_));
        if (completion) completion();
      }));
}

// Reports the current answer; `reason` is the index picked in the action sheet. The thank-you text
// appears only from the request's result, not on sending.
void RVX_ReaderView::feedbackWithfeedbackType(long reason) {
  const auto manager = reqManager();
  if (!model_ || !manager) return;
  auto feedback = std::make_shared<ZoneUserFeedback>();
  feedback->setUserId(TqnStoredUser::userId());
  if (model_->hasId()) feedback->setObjectId(model_->getId());
  feedback->setObjectType(0);
  feedback->setFeedbackType(reason);
  manager->zoneFileFeedBack(feedback, TqnReqManager::kHttp,
                            readerListener(*this, [](RVX_ReaderView& reader, const std::shared_ptr<QReqResultContext>&) {
                              reader.showText(kFeedbackText);
                            }));
}

// Made once and then reused. The reader owns the sheet and the sheet owns the callback, so a
// strong reference to the reader in it would form a ring that is never freed. The callback looks
// up model_ when it runs, not when it is set, so one registration serves later downloads too.
std::shared_ptr<RVX_DownloadView> RVX_ReaderView::downloadView() {
  if (!downloadView_) {
    downloadView_ = RVX_DownloadView::downloadView();
    downloadView_->setDownloadFinishedCallBack([weak = std::weak_ptr<RVX_ReaderView>(self())] {
      auto reader = weak.lock();
      if (!reader || !reader->model_) return;
      if (auto database = BaseViewController::database()) database->addOrUpdateDownloadZoneAnswer(*reader->model_);
      ZoneSelfAnswerExtension::setHasDownload(*reader->model_, true);
      reader->bottomView_->updateUI();
    });
  }
  return downloadView_;
}

// The sheet is shared between downloads, so it gets the current page list each time, before it is
// shown.
void RVX_ReaderView::downloadAnswer() {
  auto sheet = downloadView();
  sheet->setDownloadList(dataSource_);
  sheet->showInView(self());
}

// Needs a hosting screen inside a navigation controller and a registered translate screen; if one
// of them is absent, the tap does nothing.
void RVX_ReaderView::translateBtnClick() {
  auto controller = viewController();
  auto navigation = controller ? controller->navigationController() : nullptr;
  auto screen = ScreenRegistry::create(kTranslateScreen);
  if (navigation && screen) navigation->pushViewController(screen, true);
}

// The text appears only when the upload entry declines this answer and an upload is running. If it
// declines with none running, the method ends without a message.
void RVX_ReaderView::addAnswerPages() {
  auto controller = viewController();
  auto navigation = controller ? controller->navigationController() : nullptr;
  if (!navigation || !model_) return;
  // The running upload of this answer comes back; another one refuses.
  if (!UploadEntry::showForModel(*navigation, model_) && UploadEntry::running()) showText(kUploadingText);
}
