/*
 * Runs the screen of one paper: a table of its pages under a header, an action bar below and a
 * settings panel that slides out from behind the navigation bar. Bar and panel report taps as
 * action types, which are turned into requests, a share panel, an action sheet or the download
 * sheet. Replies write into the shared model_, after which the views concerned are given it again
 * or reloaded. Most views are held weakly because the view tree owns them, so their accessors can
 * return null. The model has to be set before the view loads, since setupUI reads it once for the
 * header.
 */
#include "features/papers/PaperDetailViewController.h"

#include "app/ScreenRegistry.h"
#include "app/TqnNotifications.h"
#include "app/base/UploadEntry.h"
#include "app/models/ZoneReadingContext.h"
#include "app/utils/ImageViewExtension.h"
#include "app/utils/Rgb.h"
#include "app/utils/StringExtension.h"
#include "app/utils/ViewExtension.h"
#include "app/views/ProgressHUDExtension.h"
#include "features/zone/ShowText.h"
#include "features/papers/PaperDetailTableViewCell.h"
#include "framework/Request/QCommContext.h"
#include "models/community/AdvertsAndStatistics.h"
#include "platform/ui/Animation.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "services/request/TqnReqManager.h"
#include "services/request/TqnServerConfig.h"
#include "services/request/TqnWaitingDialogTaskListener.h"
#include "services/state/TqnGlobalData.h"
#include "services/storage/TqnDataBase.h"

namespace {

using Self = PaperDetailViewController;

// Callbacks hold the screen weakly and come through here: the result is null once the screen is
// gone, and otherwise keeps it alive until the callback ends. The cast is unchecked, so the
// pointer passed in must come from a PaperDetailViewController.
std::shared_ptr<Self> lockDetail(const std::weak_ptr<ui::Responder>& weak) {
  return std::static_pointer_cast<Self>(weak.lock());
}

// Gives the opposite of a 0/1 setting: 0 becomes 1, and 1 becomes 0. A setting that is not present
// also gives 0, not 1, whatever is passed as its value.
int flipped(bool present, int value) { return present && value == 0 ? 1 : 0; }

}  // namespace

PaperDetailViewController::~PaperDetailViewController() = default;

void PaperDetailViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  setupUI();
  // The table and the action bar were added after the navigation image, which therefore has to be
  // raised again. The settings panel relies on this order to hide behind it.
  if (navImageView()) view()->bringSubviewToFront(navImageView());
  // Runs after setupUI, because the reply refreshes the bar and the table made there. A paper that
  // already has its page list is shown as it came.
  if (model_ && !model_->hasPaperImgList()) paperDetailRequest();
  const std::weak_ptr<ui::Responder> weak = weak_from_this();
  auto& center = fnd::NotificationCenter::defaultCenter();
  // The observer holds the screen weakly, so being registered does not keep the screen alive.
  observers_.emplace_back(center, center.addObserver(tqnnote::kUploadMyAnswerOrPaperSuccessed,
                                                     [weak](const fnd::Notification& note) {
                                                       if (auto self = lockDetail(weak)) self->uploadFinishNotification(note);
                                                     }));
  observers_.emplace_back(center, center.addObserver(tqnnote::kLoginStatusOrUserInfoChanged,
                                                     [weak](const fnd::Notification&) {
                                                       if (auto self = lockDetail(weak)) self->loginNotification();
                                                     }));
}

void PaperDetailViewController::setupUI() {
  const std::weak_ptr<ui::Responder> weak = weak_from_this();
  initWithRightButtonWithImage(nullptr, std::string(kSettingTitle));
  if (const auto& right = rightButton()) {
    right->addTarget(
        [weak](ui::Control&) {
          if (auto self = lockDetail(weak)) self->rightButtonClick();
        },
        ui::ControlEvent::TouchUpInside);
  }
  const ui::Rect bounds = view()->bounds();
  const double W = bounds.width(), top = navigationBarHeight();
  // Table and action bar share the height under the navigation bar. With a view 667 high and a top
  // of 64, the table gets 667 - 64 - 49 = 554 and the bar starts at 618.
  auto table = std::make_shared<ui::TableView>(ui::Rect{0, top, W, bounds.height() - top - kBarHeight});
  table->setTableFooterView(std::make_shared<ui::View>());
  table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  table->setBackgroundColor(rgb(247, 247, 247));
  table->setShowsVerticalScrollIndicator(false);
  // shared_from_this gives a pointer to a base class, so it is first brought down to Self. The
  // data source and delegate interfaces are separate bases, and a static cast straight to them
  // would not compile.
  auto self = std::static_pointer_cast<Self>(shared_from_this());
  table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  view()->addSubview(table);
  tableView_ = table;

  auto bar = std::make_shared<RVX_BottomView>(ui::Rect{0, table->View::frame().maxY(), W, kBarHeight});
  bar->setDelegate(std::static_pointer_cast<RVX_BottomViewDelegate>(self));
  bar->setModel(model_);
  view()->addSubview(bar);
  bottomView_ = bar;

  // The header starts with height 0 because its final height depends on how many lines the name
  // takes.
  auto header = std::make_shared<ui::View>(ui::Rect{0, 0, W, 0});
  auto name = std::make_shared<ui::Label>(ui::Rect{11, 15, W - 22, 0});
  name->setFont(ui::Font::systemFont(15));
  name->setTextColor(rgb(51, 51, 51));
  name->setNumberOfLines(0);
  name->setText(model_ && model_->hasPaperName() ? model_->getPaperName() : "");
  // The huge height limit lets the name wrap freely at the fixed width, and the measured height
  // then places the row below it. A name 18 high gives rowY = 15 + 18 + 15 = 48, a portrait that
  // ends at 68 and a header 83 high.
  name->setFrame({11, 15, W - 22, name->sizeThatFits({W - 22, 1e6}).height});
  header->addSubview(name);
  const double rowY = name->frame().maxY() + 15;
  auto head = std::make_shared<ui::ImageView>(ui::Rect{11, rowY, 20, 20});
  head->setCornerRadius(10);
  head->setClipsToBounds(true);
  const auto global = globalData();
  std::optional<std::string> headUrl;
  // Without a portrait name or global data the address stays unset, and the default head picture
  // is used alone.
  if (model_ && global && model_->hasHeadPortrait()) headUrl = global->serverConfig().urlUserHead() + model_->getHeadPortrait();
  ImageViewExtension::tqn_setImageWithUrl(*head, headUrl, "common_head_default");
  header->addSubview(head);
  auto nickname = std::make_shared<ui::Label>(ui::Rect{head->frame().maxX() + 7, rowY, 130, 20});
  nickname->setFont(ui::Font::systemFont(12));
  nickname->setTextColor(rgb(160, 160, 160));
  nickname->setText(model_ && model_->hasNickname() ? model_->getNickname() : "");
  header->addSubview(nickname);
  // The counters are placed from the right edge inwards, each from the frame of the one before. At
  // a width of 375 they start at 314, 264 and 214, clear of the nickname, which ends at 168.
  auto collect = createHeaderBtnWithFrame({W - 11 - 50, rowY, 50, 20}, "paper_collection");
  auto download = createHeaderBtnWithFrame({collect->frame().x() - 50, rowY, 50, 20}, "paper_download");
  auto read = createHeaderBtnWithFrame({download->frame().x() - 50, rowY, 50, 20}, "paper_browse");
  for (const auto& counter : {collect, download, read}) header->addSubview(counter);
  collectCountBtn_ = collect;
  downloadCountBtn_ = download;
  readCountBtn_ = read;
  header->setFrame({0, 0, W, head->frame().maxY() + 15});
  // The header goes to the table only after its final frame is set, so that the table takes over
  // the full height.
  table->setTableHeaderView(header);
  // Has to follow the assignments of the three counter members, as it finds the buttons through
  // them.
  setCountData();
}

// Fills in the counts the model has. A count that is not present leaves its button with the empty
// title it was created with, rather than showing a zero.
void PaperDetailViewController::setCountData() {
  if (!model_) return;
  if (auto b = collectCountBtn(); b && model_->hasCollectionNum())
    b->setTitle(StringExtension::getThousandNumberString(model_->getCollectionNum()));
  if (auto b = downloadCountBtn(); b && model_->hasDownloadNum())
    b->setTitle(StringExtension::getThousandNumberString(model_->getDownloadNum()));
  if (auto b = readCountBtn(); b && model_->hasReadNum())
    b->setTitle(StringExtension::getThousandNumberString(model_->getReadNum()));
}

std::shared_ptr<ui::Button> PaperDetailViewController::createHeaderBtnWithFrame(const ui::Rect& frame,
                                                                                const std::string& imageN) {
  auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom, frame);
  button->setImage(ui::Image::named(imageN));
  button->setTitle(std::string());
  button->titleLabel()->setFont(ui::Font::systemFont(12));
  button->setTitleColor(rgb(160, 160, 160));
  button->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Right);
  button->setImageEdgeInsets({0, 0, 0, 5});
  // The button is used only as an icon with a text beside it, so it takes no touches.
  button->setUserInteractionEnabled(false);
  // Counters of the user's own papers are not shown.
  button->setHidden(model_ && ZoneSelfPaperExtension::fromMyZone(*model_));
  return button;
}

void PaperDetailViewController::uploadFinishNotification(const fnd::Notification& notification) {
  const auto* more = notification.value<bool>(tqnnote::kIsContinueAdd);
  const auto* uploaded = notification.value<QModelPtr>(tqnnote::kUploadModel);
  // Compares object identity, not paper ids: the upload must carry the very object this screen
  // shows, and must have been a continued one. The reload reads the pages from model_, so they
  // have to be in it by the time the notification is posted.
  if (!more || !*more || !uploaded || !model_ || *uploaded != QModelPtr(model_)) return;
  if (auto table = tableView()) table->reloadData();
}

// Asks again even when the pages are already there, since the request carries the user's id and
// the reply holds the collection state.
void PaperDetailViewController::loginNotification() { paperDetailRequest(); }

// ---- the settings panel ----

std::shared_ptr<ui::View> PaperDetailViewController::maskView() {
  // Returns the mask still in the view tree or makes a new one, transparent at first so that
  // showSettingView can fade it in.
  if (auto mask = maskView_.lock()) return mask;
  auto mask = std::make_shared<ui::View>(view()->bounds());
  mask->setBackgroundColor(ui::Color::gray(0, 0.2));
  mask->setAlpha(0);
  const std::weak_ptr<ui::Responder> weak = weak_from_this();
  mask->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
    if (auto self = lockDetail(weak)) self->dismissSettingView();
  }));
  // The mask must lie under the panel, or it would cover the panel and take its taps.
  // showSettingView therefore asks for the panel first.
  if (auto panel = settingView_.lock()) {
    view()->insertSubviewBelow(mask, panel);
  } else {
    view()->addSubview(mask);
  }
  maskView_ = mask;
  return mask;
}

std::shared_ptr<RVX_SettingView> PaperDetailViewController::settingView() {
  if (auto panel = settingView_.lock()) return panel;
  auto panel = std::make_shared<RVX_SettingView>();
  panel->setSettingDelegate(std::static_pointer_cast<RVX_SettingViewDelegte>(std::static_pointer_cast<Self>(shared_from_this())));
  panel->setModel(model_);
  // Under the navigation image the panel can be tucked away and slide out from behind it.
  if (navImageView()) {
    view()->insertSubviewBelow(panel, navImageView());
  } else {
    view()->addSubview(panel);
  }
  settingView_ = panel;
  return panel;
}

bool PaperDetailViewController::settingViewShown() const {
  auto panel = settingView_.lock();
  // The panel counts as closed when its bottom edge is exactly at the bar's bottom. With a bar
  // ending at 64 and a panel 120 high, closed means y = -56 and bottom 64, open means y = 70 and
  // bottom 190. The comparison is exact, so closing has to use the same barBottom value as here.
  const double barBottom = navImageView() ? navImageView()->frame().maxY() : navigationBarHeight();
  return panel && panel->frame().maxY() != barBottom;
}

void PaperDetailViewController::rightButtonClick() {
  if (settingViewShown()) {
    dismissSettingView();
  } else {
    showSettingView();
  }
}

void PaperDetailViewController::showSettingView() {
  const double barBottom = navImageView() ? navImageView()->frame().maxY() : navigationBarHeight();
  // Must be asked before settingView(), which creates a missing panel. Despite its name, the flag
  // is true when the panel existed already.
  const bool made = settingView_.lock() != nullptr;
  auto panel = settingView();
  if (!made) {
    const ui::Rect f = panel->frame();
    // A new panel starts in its closed place, with its bottom edge at the bar's bottom, so that
    // the animation slides it down from there.
    panel->setFrame({view()->bounds().width() - f.width() - kPanelRightMargin, barBottom - f.height(), f.width(),
                     f.height()});
  }
  auto mask = maskView();
  // Undoes the hiding done at the end of an earlier dismissal.
  panel->setHidden(false);
  ui::animate(kPanelSeconds, [panel, mask, barBottom] {
    ViewExtension::setY(*panel, barBottom + kPanelGap);
    mask->setAlpha(1);
  });
}

void PaperDetailViewController::dismissSettingView() {
  // Reads the weak members directly instead of calling settingView() and maskView(), which would
  // create the views just to close them. Either may be null here.
  auto panel = settingView_.lock();
  auto mask = maskView_.lock();
  const double barBottom = navImageView() ? navImageView()->frame().maxY() : navigationBarHeight();
  ui::animate(
      kPanelSeconds,
      [panel, mask, barBottom] {
        if (panel) ViewExtension::setBottom(*panel, barBottom);
        if (mask) mask->setAlpha(0);
      },
      [weak = std::weak_ptr<RVX_SettingView>(panel)](bool) {
        if (auto shown = weak.lock()) shown->setHidden(true);
      });
}

void PaperDetailViewController::setttingView(RVX_SettingView&, unsigned type, std::function<void()> completion) {
  // Of these actions only the visibility change passes the completion on; the others drop it
  // without calling it.
  switch (type) {
    case RVX_SettingView::kAddPages: {
      auto navigation = navigationController();
      if (!navigation || !model_) return;
      // The running upload of this paper comes back; another one refuses.
      if (!UploadEntry::showForModel(*navigation, model_) && UploadEntry::running()) showText(kUploadingText);
      break;
    }
    case RVX_SettingView::kPublic:
      // When a login is needed the action ends here, and the completion is not called.
      if (needLogin()) return;
      setFriendCouldSeeRequestWithCompletion(std::move(completion));
      break;
    case RVX_SettingView::kReport: {
      if (needLogin()) return;
      // The order of the reasons matters: actionSheet receives a position in this list, not the
      // text.
      auto sheet = std::make_shared<TqnActionSheet>(
          std::nullopt, std::static_pointer_cast<TqnActionSheetDelegate>(std::static_pointer_cast<Self>(shared_from_this())),
          std::string("取消"), std::vector<std::string>{kMissingReason, kUnrelatedReason});
      sheet->showInView(view());
      dismissSettingView();
      break;
    }
    default:
      break;
  }
}

void PaperDetailViewController::actionSheet(TqnActionSheet&, long clickedButtonAtIndex) {
  // Reason 1 is the answers' own; papers use 0 and 2.
  if (clickedButtonAtIndex == 0) feedbackWithfeedbackType(0);
  if (clickedButtonAtIndex == 1) feedbackWithfeedbackType(2);
}

// ---- the action bar ----

void PaperDetailViewController::bottomViewActionWithType(unsigned type, std::function<void()> completion) {
  switch (type) {
    case RVX_BottomView::kShare: {
      // The share panel is created through the registry by its name, and nothing happens when none
      // is returned.
      auto panel = ScreenRegistry::createView<TqnShareAlertViewProtocol>(tqnshare::kTqnShareAlertView);
      if (!panel) return;
      panel->setShareDelegate(std::static_pointer_cast<TqnShareAlertViewDelegate>(std::static_pointer_cast<Self>(shared_from_this())));
      panel->showInView(view());
      break;
    }
    case RVX_BottomView::kCollect:
      if (needLogin() || !model_) return;
      // Papers are not uncollected here.
      if (model_->hasCollectionType() && model_->getCollectionType() != 0) return;
      collectToMyZoneRequestWithCompletion(std::move(completion), false);
      break;
    case RVX_BottomView::kDownload: {
      if (needLogin() || !model_) return;
      // The user's own paper, or one collected already, is downloaded at once. Any other paper is
      // collected first, and the download starts from that reply, so it does not start if the
      // reply never arrives.
      if (ZoneSelfPaperExtension::fromMyZone(*model_) ||
          (model_->hasCollectionType() && model_->getCollectionType() > 0)) {
        downloadPaper();
        return;
      }
      const std::weak_ptr<ui::Responder> weak = weak_from_this();
      // This completion replaces the one from the bar, which is not called for a download. The bar
      // is updated later, by the finished callback set in downloadView.
      collectToMyZoneRequestWithCompletion(
          [weak] {
            if (auto self = lockDetail(weak)) self->downloadPaper();
          },
          true);
      break;
    }
    default:
      break;
  }
}

// Sharing a paper sends nothing: a paper has no share text or link.
void PaperDetailViewController::shareAlertViewDidShareWithType(int) {}

// ---- requests ----

void PaperDetailViewController::paperDetailRequest() {
  const auto global = globalData();
  if (!global || !global->reqManager() || !model_) return;
  // A fresh object carries just the paper's id and the user's id, so the shown paper is not
  // altered by asking.
  auto asked = std::make_shared<ZoneSelfPaper>();
  if (model_->hasId()) asked->setId(model_->getId());
  asked->setUserId(TqnStoredUser::userId());
  const std::weak_ptr<ui::Responder> weak = weak_from_this();
  auto listener = TqnWaitingDialogTaskListener::listenerWithController(
      std::static_pointer_cast<ui::ViewController>(shared_from_this()),
      [weak](const std::shared_ptr<QReqResultContext>& result) {
        auto self = lockDetail(weak);
        if (!self || !result || !result->hasArg(0)) return;
        auto read = result->getModelArg(0, std::make_shared<ZoneSelfPaper>());
        auto& paper = *self->model_;
        // Only fields present in the reply are copied, so a short reply leaves the other values as
        // they were. Writing into the existing object lets its other holders see the new values
        // too.
        if (read->hasPaperImgList()) paper.setPaperImgList(read->getPaperImgList());
        if (read->hasReadNum()) paper.setReadNum(read->getReadNum());
        if (read->hasCollectionNum()) paper.setCollectionNum(read->getCollectionNum());
        if (read->hasDownloadNum()) paper.setDownloadNum(read->getDownloadNum());
        if (read->hasVisibleType()) paper.setVisibleType(read->getVisibleType());
        if (read->hasCollectionType()) paper.setCollectionType(read->getCollectionType());
        if (read->hasCollectionId()) paper.setCollectionId(read->getCollectionId());
        if (read->hasCollectionVisibleType()) paper.setCollectionVisibleType(read->getCollectionVisibleType());
        if (auto bar = self->bottomView()) bar->setModel(self->model_);
        // existingSettingView does not create the panel, so a reply cannot bring one up that the
        // user has not opened.
        if (auto panel = self->existingSettingView()) panel->setModel(self->model_);
        // The page list may have changed, so row count, heights and cells are all asked for again.
        if (auto table = self->tableView()) table->reloadData();
      });
  global->reqManager()->getPaperPathListAndPaperDetail(asked, TqnReqManager::kHttp, listener);
}

void PaperDetailViewController::setFriendCouldSeeRequestWithCompletion(std::function<void()> completion) {
  const auto global = globalData();
  if (!global || !global->reqManager() || !model_) return;
  auto sent = std::make_shared<ZoneSelfPaper>();
  // The flag decides which setting is turned: 1 stands for the paper's own visible type, 2 for
  // that of the collection, which also needs the collection's id. With any other flag neither
  // setting is filled in.
  const int flag = model_->hasFlag() ? model_->getFlag() : 0;
  if (model_->hasFlag()) sent->setFlag(flag);
  sent->setUserId(TqnStoredUser::userId());
  if (model_->hasSubjectId()) sent->setSubjectId(model_->getSubjectId());
  if (model_->hasId()) sent->setId(model_->getId());
  if (flag == 1) {
    sent->setVisibleType(flipped(model_->hasVisibleType(), model_->hasVisibleType() ? model_->getVisibleType() : 0));
  } else if (flag == 2) {
    if (model_->hasCollectionId()) sent->setCollectionId(model_->getCollectionId());
    // For example, flag 2 with a collection visible type of 0 sends 1; the model still holds 0
    // until the reply arrives.
    sent->setCollectionVisibleType(flipped(model_->hasCollectionVisibleType(),
                                           model_->hasCollectionVisibleType() ? model_->getCollectionVisibleType() : 0));
  }
  const std::weak_ptr<ui::Responder> weak = weak_from_this();
  auto listener = TqnWaitingDialogTaskListener::listenerWithController(
      std::static_pointer_cast<ui::ViewController>(shared_from_this()),
      [weak, sent, flag, completion = std::move(completion)](const std::shared_ptr<QReqResultContext>&) {
        auto self = lockDetail(weak);
        if (!self) return;
        // The paper takes the value that was sent.
        if (flag == 1) self->model_->setVisibleType(sent->getVisibleType());
        if (flag == 2) self->model_->setCollectionVisibleType(sent->getCollectionVisibleType());
        if (completion) completion();
      });
  global->reqManager()->setMyPaperFriendCouldSee(sent, TqnReqManager::kHttp, listener);
}

void PaperDetailViewController::collectToMyZoneRequestWithCompletion(std::function<void()> completion,
                                                                     bool isDownload) {
  const auto global = globalData();
  if (!global || !global->reqManager() || !model_) return;
  auto collection = std::make_shared<ZonePaperCollection>();
  if (model_->hasId()) collection->setPaperId(model_->getId());
  collection->setUserId(TqnStoredUser::userId());
  // The same number goes to the server and, on the reply, into the model's collection type. Both
  // values are above 0, so the paper then counts as collected in bottomViewActionWithType.
  const int type = isDownload ? 2 : 1;
  collection->setType(type);
  const std::weak_ptr<ui::Responder> weak = weak_from_this();
  auto listener = TqnWaitingDialogTaskListener::listenerWithController(
      std::static_pointer_cast<ui::ViewController>(shared_from_this()),
      [weak, type, completion = std::move(completion)](const std::shared_ptr<QReqResultContext>& result) {
        auto self = lockDetail(weak);
        if (!self) return;
        auto& paper = *self->model_;
        // Set even if the reply carries no paper; the id and the counts below are taken only when
        // present.
        paper.setCollectionType(type);
        if (result && result->hasArg(0)) {
          auto read = result->getModelArg(0, std::make_shared<ZoneSelfPaper>());
          if (read->hasCollectionId()) paper.setCollectionId(read->getCollectionId());
          if (read->hasReadNum()) paper.setReadNum(read->getReadNum());
          if (read->hasCollectionNum()) paper.setCollectionNum(read->getCollectionNum());
          if (read->hasDownloadNum()) paper.setDownloadNum(read->getDownloadNum());
        }
        // A caller that passes a completion takes over what follows, and the bar is given the
        // model here only when there is none. The model is already up to date when the completion
        // runs, which downloadPaper relies on.
        if (completion) {
          completion();
        } else if (auto bar = self->bottomView()) {
          bar->setModel(self->model_);
        }
      });
  global->reqManager()->collectPaper(collection, TqnReqManager::kHttp, listener);
}

void PaperDetailViewController::feedbackWithfeedbackType(long feedbackType) {
  const auto global = globalData();
  if (!global || !global->reqManager() || !model_) return;
  auto feedback = std::make_shared<ZoneUserFeedback>();
  feedback->setUserId(TqnStoredUser::userId());
  if (model_->hasId()) feedback->setObjectId(model_->getId());
  feedback->setObjectType(1);
  // Expects the type number as actionSheet maps it, not the position of the tapped button.
  feedback->setFeedbackType(feedbackType);
  auto listener = TqnWaitingDialogTaskListener::listenerWithController(
      std::static_pointer_cast<ui::ViewController>(shared_from_this()),
      [](const std::shared_ptr<QReqResultContext>&) { showText(kFeedbackText); });
  global->reqManager()->zoneFileFeedBack(feedback, TqnReqManager::kHttp, listener);
}

// ---- the download ----

std::shared_ptr<ZonePaperPath> PaperDetailViewController::pageAt(std::size_t row) const {
  // A missing model or list, or a row past the end, gives null, as does an entry of another type
  // through the dynamic cast. Callers have to expect null for any row.
  if (!model_ || !model_->hasPaperImgList() || !model_->getPaperImgList() || row >= model_->getPaperImgList()->size())
    return nullptr;
  return std::dynamic_pointer_cast<ZonePaperPath>(model_->getPaperImgList()->get(row));
}

std::vector<std::string> PaperDetailViewController::pageUrls() const {
  std::vector<std::string> urls;
  // Needs model_ to be set, which downloadPaper tests first. Rows without a usable page are
  // skipped, so the list can be shorter than the page count.
  for (std::size_t i = 0; i < ZoneSelfPaperExtension::pageCount(*model_); ++i) {
    if (auto page = pageAt(i)) urls.push_back(PaperDetailTableViewCell::fullUrl(*page));
  }
  return urls;
}

bool PaperDetailViewController::allPagesDownloaded() const {
  const std::size_t count = model_ ? ZoneSelfPaperExtension::pageCount(*model_) : 0;
  // Without this test the loop would have nothing to check, and a paper without pages would count
  // as fully downloaded.
  if (count == 0) return false;
  for (std::size_t i = 0; i < count; ++i) {
    auto page = pageAt(i);
    // Looks for the full-size picture; a cached thumbnail does not count. Each check loads the
    // picture from the disk, and the first missing page ends the loop.
    if (!page || !PaperDetailTableViewCell::downloadedImage(*page)) return false;
  }
  return true;
}

std::shared_ptr<RVX_DownloadView> PaperDetailViewController::downloadView() {
  // Made once and owned by the screen, unlike the other views, so the same sheet and its callback
  // serve each later download.
  if (!downloadView_) {
    downloadView_ = RVX_DownloadView::downloadView();
    const std::weak_ptr<ui::Responder> weak = weak_from_this();
    // The screen owns the sheet and the sheet owns this callback, so a strong pointer here would
    // keep both alive for good.
    downloadView_->setDownloadFinishedCallBack([weak] {
      auto self = lockDetail(weak);
      if (!self || !self->model_) return;
      // Stored only with every page on the phone, so that a partial download
      // can be tried again.
      if (!self->allPagesDownloaded()) return;
      if (auto db = database()) db->addOrUpdateDownloadZonePaper(*self->model_);
      // Comes after the paper is stored, so that the bar can take the new record into account.
      if (auto bar = self->bottomView()) bar->updateUI();
    });
  }
  return downloadView_;
}

void PaperDetailViewController::downloadPaper() {
  if (!model_) return;
  auto sheet = downloadView();
  // The addresses are built anew for each download, because the page list may have arrived or
  // grown since the last one.
  sheet->setDownloadList(pageUrls());
  sheet->showInView(view());
}

// ---- the pages ----

int PaperDetailViewController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
  return model_ ? static_cast<int>(ZoneSelfPaperExtension::pageCount(*model_)) : 0;
}

std::shared_ptr<ui::TableViewCell> PaperDetailViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
  auto cell = BaseTableViewCell::dequeueReusableCellWithTableView<PaperDetailTableViewCell>(tableView);
  // A null page is passed on as it is: setModel then shows the placeholder and turns off the tap.
  cell->setModel(pageAt(static_cast<std::size_t>(indexPath.row)));
  return cell;
}

std::optional<double> PaperDetailViewController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                                  const ui::IndexPath& indexPath) {
  // The local pointer keeps the page alive while its raw pointer is in use. A null page gets the
  // default height of 180, which suits the placeholder shown in its row.
  auto page = pageAt(static_cast<std::size_t>(indexPath.row));
  return PaperDetailTableViewCell::cellHeightWithModel(page.get());
}
