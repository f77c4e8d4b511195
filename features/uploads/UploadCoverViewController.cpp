/*
 * Takes one photo per step, keeps its file path in a shared answer record and sends that record
 * on. The base class lays out the screen and saves the picked photo; the virtual hooks decide the
 * texts, which field of the record gets the path and what the next button does. The cover step
 * either creates the answer at once or pushes the CIP step with the same record, so the cover path
 * travels along. The CIP step then creates the answer or files a book application. The record has
 * to be set before a photo is picked, since without one the photo is dropped.
 */
#include "features/uploads/UploadCoverViewController.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "app/ScreenRegistry.h"
#include "app/TqnNotifications.h"
#include "app/utils/ImageExtension.h"
#include "app/utils/StringExtension.h"
#include "app/views/PhotoBrowser.h"
#include "app/views/ProgressHUDExtension.h"
#include "features/uploads/UploadForm.h"
#include "features/uploads/UploadImagesViewController.h"
#include "framework/Request/QCommContext.h"
#include "framework/base/QUtil.h"
#include "models/book/BookApplications.h"
#include "models/community/UserAccounts.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "services/request/TqnReqManager.h"
#include "services/request/TqnWaitingDialogTaskListener.h"
#include "services/state/TqnGlobalData.h"
#include "services/storage/TqnAppData.h"

namespace {

// Lets callers pass a has/get pair as one optional, with no test of their own for a missing value.
bool present(const std::optional<std::string>& text) { return StringExtension::isNotEmpty(text); }

}  // namespace

// Reads the leading digits of the stored id. With no stored text, with text that starts with no
// number or with one too large for 64 bits, from_chars leaves id alone and the result is 0: "42"
// gives 42, "x42" gives 0.
std::int64_t UploadPhotoStepViewController::storedUserId() {
  const auto data = appData();
  const auto text = data ? data->userId() : std::nullopt;
  std::int64_t id = 0;
  if (text) std::from_chars(text->data(), text->data() + text->size(), id);
  return id;
}

void UploadPhotoStepViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(texts().title);
  setupUI();
}

// The layout follows the screen width. At 320 wide, a is 270, the prompt starts 40 below the bar,
// and the frame is 270 * 412 / 589, about 189, high, which keeps the proportions of 589 to 412.
void UploadPhotoStepViewController::setupUI() {
  const ui::Size screen = ui::Screen::size();
  const double w = screen.width;
  const double bar = navigationBarHeight();
  const double a = w - 50;
  // Height of the next button, rounded down to a whole number: 38 at 320 wide, 44 at 375 (44.53
  // before rounding).
  const double p = std::floor(w / 320 * 38);
  const Texts t = texts();
  auto label = UploadForm::makePrompt({25, bar + w / 320 * 40, a, 40}, t.prompt);
  view()->addSubview(label);

  auto frame = std::make_shared<ui::ImageView>(ui::Image::named("upload_cip_bg"));
  frame->setFrame({25, label->frame().maxY() + 25, a, a * 412 / 589});
  // Touches have to pass through this image view to reach the button and the example placed inside
  // it.
  frame->setUserInteractionEnabled(true);
  view()->addSubview(frame);

  // The handlers are stored in views this screen owns, so they hold it weakly. A strong pointer
  // would close a ring and the screen would never be freed.
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  auto me = [weak] { return std::static_pointer_cast<UploadPhotoStepViewController>(weak.lock()); };
  // The left half of the frame less a margin of 2. At 320 wide it is 131 wide; the example then
  // starts at 2 + 131 + 4 = 137 and ends at 268, which leaves 2 on the right as well.
  const ui::Rect inner{2, 2, a * 0.5 - 4, a * 412 / 589 - 4};
  addButton_ = std::make_shared<ui::Button>(ui::ButtonType::Custom, inner);
  addButton_->setImage(ui::Image::named(t.placeholder));
  // A photo of another shape fills the whole button; the clipping below cuts off what sticks out.
  addButton_->imageView()->setContentMode(ui::ContentMode::ScaleAspectFill);
  addButton_->setClipsToBounds(true);
  addButton_->setAdjustsImageWhenHighlighted(false);
  addButton_->addTarget(
      [me](ui::Control&) {
        if (auto self = me()) self->addBtnDidClicked();
      },
      ui::ControlEvent::TouchUpInside);
  frame->addSubview(addButton_);

  exampleView_ = std::make_shared<ui::ImageView>(ui::Image::named(t.example));
  exampleView_->setFrame({addButton_->frame().maxX() + 4, inner.y(), inner.width(), inner.height()});
  exampleView_->setUserInteractionEnabled(true);
  exampleView_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([me](ui::GestureRecognizer&) {
    if (auto self = me()) self->showSample();
  }));
  frame->addSubview(exampleView_);

  UploadForm::addBottomNextButton(*view(), kNextTitle, p, [me] {
    if (auto self = me()) self->nextBtnDidClicked();
  });
}

// Made on first use and kept, so the delegate is set once. shared_from_this() needs the screen to
// be owned by a shared_ptr already, so this can't be called from a constructor.
const std::shared_ptr<TakePhotoWidget>& UploadPhotoStepViewController::takePhotoWidget() {
  if (!takePhotoWidget_) {
    takePhotoWidget_ = std::make_shared<TakePhotoWidget>();
    takePhotoWidget_->setDelegate(shared_from_this());
  }
  return takePhotoWidget_;
}

void UploadPhotoStepViewController::showSample() { PhotoBrowser::showImage(exampleView_); }

// Saves the photo under the current time in milliseconds and passes the path to the step's
// setPhotoPath(). The check of answer_ is needed here because the setPhotoPath() overrides use the
// record without testing it.
void UploadPhotoStepViewController::takePhotoWidgetDidPitchOnImage(const ui::ImagePtr& image) {
  if (!image || !answer_) return;
  const auto path = TqnImageUtil::saveImage(*image, QTimeUtil::getTimeMillisText());
  if (!path) {
    ProgressHUDExtension::showOnlyText(kSaveFailedText);
    return;
  }
  // The button changes only after a successful save; a failed one leaves both the earlier picture
  // and the earlier path in place.
  addButton_->setImage(image);
  // The earlier file stays: a request made before may still name it.
  setPhotoPath(*path);
}

// Sends the record to be created and, on the reply, opens the page upload for the created answer.
// With no request manager or no record it returns silently and nothing is sent.
void UploadPhotoStepViewController::uploadInfo() {
  auto global = globalData();
  if (!global || !global->reqManager() || !answer_) return;
  answer_->setUserId(storedUserId());
  answer_->setFlag(0);
  const auto& user = global->user;
  // Without a signed-in user, or with a field unset, the record gets empty text, which also
  // overwrites whatever it held before.
  answer_->setNickname(user && user->hasNickname() ? user->getNickname() : "");
  answer_->setHeadPortrait(user && user->hasHeadPortrait() ? user->getHeadPortrait() : "");
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  // The reply may come after the screen has gone. The block then does nothing: no page upload is
  // opened and no notification is posted.
  auto listener = TqnWaitingDialogTaskListener::listenerWithController(
      shared_from_this(), [weak](const std::shared_ptr<QReqResultContext>& context) {
        auto self = std::static_pointer_cast<UploadPhotoStepViewController>(weak.lock());
        if (!self || !context) return;
        auto created = context->getModelArg(0, std::make_shared<ZoneSelfAnswer>());
        // Done before the push and the post, so that the page upload and the observers both get
        // the record with its book name filled in.
        self->completeCreated(*created);
        auto upload = ScreenRegistry::create<UploadImagesViewController>(UploadImagesViewController::kClassName);
        auto navigation = self->navigationController();
        if (upload && navigation) {
          upload->setModel(created);
          navigation->pushViewController(upload, true);
        }
        // Posted even when the page upload couldn't be opened, because the answer has been created
        // by then.
        fnd::NotificationCenter::defaultCenter().post(tqnnote::kAddMyAnswerOrPaperSuccessed,
                                                      fnd::NotificationObject(QModelPtr(created)));
      });
  global->reqManager()->addAnswer(answer_, TqnReqManager::kHttp, listener);
}

// ---- cover ----

void UploadCoverViewController::viewDidLoad() {
  // A known book's record names the server's own photos, no files of this
  // device: a request naming them would be refused. Only photos taken here go.
  if (type_ == kKnownBook && answer()) {
    // This changes the caller's record too, as it is shared. The type and the record must
    // therefore be set before the view loads. Afterwards photoPath() is empty and the next button
    // refuses until a new photo is taken.
    answer()->setCoverPhoto(std::nullopt);
    answer()->setCipPhoto(std::nullopt);
  }
  UploadPhotoStepViewController::viewDidLoad();
}

UploadPhotoStepViewController::Texts UploadCoverViewController::texts() const {
  return {kTitle, "为了方便以后查阅答案,请上传教材封面", "upload_cover", "upload_cover_example"};
}

// No record and a record without a cover both come back as nullopt, which the next button treats
// as a missing photo.
std::optional<std::string> UploadCoverViewController::photoPath() const {
  const auto& record = answer();
  return record && record->hasCoverPhoto() ? std::optional(record->getCoverPhoto()) : std::nullopt;
}

// Needs a record; takePhotoWidgetDidPitchOnImage() has checked for one before it calls this.
void UploadCoverViewController::setPhotoPath(const std::string& path) { answer()->setCoverPhoto(path); }

// Chooses the road by type_. From the book form, a record with a barcode goes through the CIP
// step, while one without is created right here; a type outside the three known ones does nothing.
void UploadCoverViewController::nextBtnDidClicked() {
  const auto record = answer();
  if (!record || !present(photoPath())) {
    ProgressHUDExtension::showOnlyText(kMissingText);
    return;
  }
  // The CIP step gets the same record, not a copy, so the barcode and cover path are there for it
  // to send. The flag decides whether its next button files an application (true) or creates the
  // answer (false).
  auto openCip = [this, &record](bool fromScanSearch) {
    auto cip = ScreenRegistry::create<UploadCipViewController>(UploadCipViewController::kClassName);
    auto navigation = navigationController();
    if (!cip || !navigation) return;
    cip->setAnswer(record);
    cip->setIsFromScanSearch(fromScanSearch);
    navigation->pushViewController(cip, true);
  };
  switch (type_) {
    case kFromCodeSearch:
      openCip(true);
      break;
    case kFromBookForm:
      if (present(record->hasBarCode() ? std::optional(record->getBarCode()) : std::nullopt)) {
        openCip(false);
      } else {
        uploadInfo();
      }
      break;
    case kKnownBook:
      uploadInfo();
      break;
    default:
      break;
  }
}

// ---- CIP ----

UploadPhotoStepViewController::Texts UploadCipViewController::texts() const {
  return {kTitle, "为了方便以后查阅答案,请上传CIP页面", "upload_cip", "upload_cip_example"};
}

std::optional<std::string> UploadCipViewController::photoPath() const {
  const auto& record = answer();
  return record && record->hasCipPhoto() ? std::optional(record->getCipPhoto()) : std::nullopt;
}

void UploadCipViewController::setPhotoPath(const std::string& path) { answer()->setCipPhoto(path); }

// Runs on the reply of uploadInfo(). If no name was typed, the created answer keeps the one it
// came with.
void UploadCipViewController::completeCreated(ZoneSelfAnswer& created) const {
  const auto& record = answer();
  if (record && record->hasBookName()) created.setBookName(record->getBookName());
}

void UploadCipViewController::nextBtnDidClicked() {
  if (!answer() || !present(photoPath())) {
    ProgressHUDExtension::showOnlyText(kMissingText);
    return;
  }
  if (isFromScanSearch_) {
    commitApplyBook();
  } else {
    uploadInfo();
  }
}

// Copies the barcode and both photo paths from the record into a new application. Fields the
// record lacks stay unset rather than being sent as empty text.
void UploadCipViewController::commitApplyBook() {
  auto global = globalData();
  const auto record = answer();
  if (!global || !global->reqManager() || !record) return;
  auto apply = std::make_shared<TqnApplyBook>();
  if (record->hasBarCode()) apply->setBarCode(record->getBarCode());
  if (record->hasCoverPhoto()) apply->setCoverPhoto(record->getCoverPhoto());
  if (record->hasCipPhoto()) apply->setCip(record->getCipPhoto());
  apply->setApplyUserId(storedUserId());
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  // The reply's content isn't used; its arrival alone sends the user back to the code result.
  auto listener = TqnWaitingDialogTaskListener::listenerWithController(
      shared_from_this(), [weak](const std::shared_ptr<QReqResultContext>&) {
        auto self = std::static_pointer_cast<UploadCipViewController>(weak.lock());
        if (!self) return;
        auto navigation = self->navigationController();
        if (!navigation) return;
        // Looks for the screen by class name from the front of the stack and pops everything above
        // it, the cover and CIP steps included. If there is none, this screen stays open.
        for (const auto& screen : navigation->viewControllers()) {
          if (screen->isKindOf(kCodeResultScreen)) {
            navigation->popToViewController(screen, true);
            return;
          }
        }
      });
  global->reqManager()->newUploadApplyBook(apply, TqnReqManager::kHttp, listener);
}
