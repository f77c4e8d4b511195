/*
 * Collects the details of a test paper, creates the paper on the server and opens the page upload
 * for it. The choices live in one UploadInfoModel, which the table rows read and the option
 * screens are given. The school travels through the global state's shared area record: it is
 * copied in at construction and at each selection notification, and copied out before the user
 * changes it. The next button checks the choices, sends a ZoneSelfPaper built from them, and on
 * the reply completes that same object, passes it to the upload screen and announces it.
 */
#include "features/uploads/UploadPaperInfoViewController.h"

#include <algorithm>

#include "app/ScreenRegistry.h"
#include "app/TqnNotifications.h"
#include "app/models/ZoneReadingContext.h"
#include "app/utils/DateExtension.h"
#include "app/utils/ImageExtension.h"
#include "app/utils/StringExtension.h"
#include "app/views/ProgressHUDExtension.h"
#include "features/schools/SchoolScreens.h"
#include "features/uploads/UploadForm.h"
#include "features/uploads/UploadImagesViewController.h"
#include "features/schools/SelectGradeViewController.h"
#include "features/uploads/SelectInfoListViewController.h"
#include "framework/Request/QCommContext.h"
#include "platform/foundation/MainQueue.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "services/request/TqnReqManager.h"
#include "services/request/TqnWaitingDialogTaskListener.h"
#include "services/state/TqnGlobalData.h"

namespace {

using SchoolScreens::rgb;

// The callbacks hold the form weakly, so they don't keep it alive, and get null here once it is
// gone. The cast is unchecked: pass only a pointer that came from this form's own
// weak_from_this().
std::shared_ptr<UploadPaperInfoViewController> lockForm(const std::weak_ptr<ui::ViewController>& weak) {
  return std::static_pointer_cast<UploadPaperInfoViewController>(weak.lock());
}

}  // namespace

UploadPaperInfoViewController::UploadPaperInfoViewController() : infoModel_(std::make_shared<UploadInfoModel>()) {
  // Before viewDidLoad drops the shared record: a school chosen on an earlier
  // form of this run is where this one starts.
  updateUploadAreaInfo(false);
}

UploadPaperInfoViewController::~UploadPaperInfoViewController() = default;

void UploadPaperInfoViewController::setSubjectId(std::int64_t subjectId) {
  subjectId_ = subjectId;
  // Only the id is stored, so the subject row shows the name looked up for it unless a name was
  // set.
  infoModel_->setSubjectID(subjectId);
}

void UploadPaperInfoViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  if (auto global = globalData()) global->clearUploadAreaInfo();
  setTitle(kTitle);
  setupDataSource();
  setupUI();
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  auto& center = fnd::NotificationCenter::defaultCenter();
  areaObserver_ = fnd::ObserverRegistration(
      center, center.addObserver(tqnnote::kUploadAreaInfoSelectFinished, [weak](const fnd::Notification&) {
        if (auto self = lockForm(weak)) self->updateUploadAreaInfo(true);
      }));
  // Has to follow setupUI, because without the label and the button it returns without doing
  // anything.
  setupSchoolData();
}

void UploadPaperInfoViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // The option screens work on the same infoModel_, so reading the rows again on each appearance
  // shows what was chosen there.
  if (tableView_) tableView_->reloadData();
}

// Ids the source lacks leave the target's ids alone, while the school name is always written, as
// nullopt when the source has none. Into a fresh record this amounts to a plain copy.
void UploadPaperInfoViewController::copyAreaInfoFrom(const TqnRegisterInfo& source, TqnRegisterInfo& target) {
  if (source.hasSchoolId()) target.setSchoolId(source.getSchoolId());
  target.setSchoolName(source.hasSchoolName() ? std::optional(source.getSchoolName()) : std::nullopt);
  if (source.hasProvinceId()) target.setProvinceId(source.getProvinceId());
  if (source.hasCityId()) target.setCityId(source.getCityId());
  if (source.hasCountyId()) target.setCountyId(source.getCountyId());
  if (source.hasGradeId()) target.setGradeId(source.getGradeId());
}

void UploadPaperInfoViewController::updateUploadAreaInfo(bool notified) {
  auto global = globalData();
  // A fresh record each time, so that a field the shared record lacks (a
  // county id, say) is absent here too rather than left from before.
  auto area = std::make_shared<TqnRegisterInfo>();
  if (auto shared = global ? global->uploadAreaInfo() : nullptr) copyAreaInfoFrom(*shared, *area);
  // Set even when there is no shared record; the form then holds an empty record rather than a
  // null one.
  infoModel_->setAreaInfo(area);
  // A grade g is the half grade 2g - 1 in the first term and 2g in the
  // second; without a grade the earlier half grade stays.
  if (area->hasGradeId()) {
    // Grade 7, for example, becomes half grade 7 * 2 - 1 = 13 in the first term and 14 in the
    // second. This replaces a half grade picked earlier in the grade row, and the reset drops its
    // stored name so that the row shows the name of the new id.
    const bool first = DateExtension::isFirstTerm(fnd::MainQueue::main()->clock().wallNow());
    infoModel_->resetHalfGrade(area->getGradeId() * 2 - (first ? 1 : 0));
  }
  // The constructor passes false: the model is filled by now, and there is no header or table yet
  // to refresh.
  if (!notified) return;
  setupSchoolData();
  if (tableView_) tableView_->reloadData();
}

// The titles are also the keys of the rows: the value shown and the list opened are both found by
// comparing them. A new row needs a branch in getSubTitleWithTitle and in
// getSelectInfoTypeWithTitle, or it shows kNotSet and opens type 0.
void UploadPaperInfoViewController::setupDataSource() {
  titleGroupDataSource_ = {kSubjectRow, kPaperTypeRow, kGradeRow, kYearRow};
}

void UploadPaperInfoViewController::setupUI() {
  const double W = ui::Screen::size().width;
  tableView_ = UploadForm::makeTable(*this);
  std::weak_ptr<ui::ViewController> weak = weak_from_this();

  auto header = std::make_shared<ui::View>(ui::Rect{0, 0, W, kHeaderHeight});
  auto label = std::make_shared<ui::Label>();
  label->setFont(ui::Font::systemFont(16));
  label->setTextColor(rgb(38, 38, 38));
  // The size scales with the screen: 35 x 15 at a width of 320, about 41 x 17.6 at 375.
  // setupSchoolData reads it back from the frame and changes just the position; the label gets its
  // whole frame there.
  auto change = std::make_shared<ui::Button>(ui::ButtonType::Custom, ui::Rect{0, 0, W / 320 * 35, W / 320 * 15});
  change->setTitle(std::string(kChangeTitle));
  change->titleLabel()->setFont(ui::Font::systemFont(11));
  change->setTitleColor(rgb(238, 69, 69));
  change->setBorderColor(rgb(238, 69, 69));
  change->setBorderWidth(ui::Screen::pixel());
  change->setCornerRadius(3);
  change->setClipsToBounds(true);
  change->addTarget(
      [weak](ui::Control&) {
        if (auto me = lockForm(weak)) me->schoolBtnClick();
      },
      ui::ControlEvent::TouchUpInside);
  header->addSubview(label);
  header->addSubview(change);
  tableView_->setTableHeaderView(header);
  schoolLabel_ = label;
  schoolBtn_ = change;

  UploadForm::addNextFooter(*tableView_, kNextTitle, [weak] {
    if (auto me = lockForm(weak)) me->nextBtnClick();
  });
  view()->addSubview(tableView_);
}

void UploadPaperInfoViewController::setupSchoolData() {
  auto label = schoolLabel();
  auto change = schoolBtn();
  if (!label || !change) return;
  const auto& area = infoModel_->areaInfo();
  label->setText(area && area->hasSchoolName() ? area->getSchoolName() : std::string());
  const double W = view()->bounds().width();
  const ui::Size button = change->frame().size;
  // Measured after the text is set and with practically no limit, so this is the name's full size
  // on one line.
  const ui::Size fitted = label->sizeThatFits({1e6, 1e6});
  // A long name is cut so that the button and the margins stay.
  const double width = std::min(fitted.width, W - 30 - button.width - 8);
  // Centres name, 8-point gap and button as one group. With W = 320 and a 35 wide button, a name
  // of 400 is cut to 320 - 30 - 35 - 8 = 247, x is 15 and the button runs from 270 to 305, leaving
  // 15 on both sides. A name of 100 stays whole and starts at 88.5.
  const double x = (W - width - button.width - 8) / 2;
  label->setFrame({x, (kHeaderHeight - fitted.height) / 2, width, fitted.height});
  change->setFrame({x + width + 8, (kHeaderHeight - button.height) / 2, button.width, button.height});
}

std::optional<std::string> UploadPaperInfoViewController::getSubTitleWithTitle(const std::string& title) const {
  if (title == kSubjectRow) return infoModel_->subject();
  if (title == kPaperTypeRow) return infoModel_->paperType();
  // The grade row deals in half grades throughout: it shows the half grade's name here and opens
  // the half grade list below.
  if (title == kGradeRow) return infoModel_->halfGrade();
  if (title == kYearRow) return infoModel_->schoolYear();
  return std::nullopt;
}

std::uint64_t UploadPaperInfoViewController::getSelectInfoTypeWithTitle(const std::string& title) {
  if (title == kSubjectRow) return SelectInfoListViewController::kSubject;
  if (title == kPaperTypeRow) return SelectInfoListViewController::kPaperType;
  if (title == kGradeRow) return SelectInfoListViewController::kHalfGrade;
  if (title == kYearRow) return SelectInfoListViewController::kSchoolYear;
  return 0;
}

std::shared_ptr<ui::TableViewCell> UploadPaperInfoViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
  bool made = false;
  auto cell = UploadForm::dequeueRow(table, kCellIdentifier, &made);
  // A reused cell already has its arrow, so it is added just once; the texts are set on each call
  // because a reused cell still carries those of another row.
  if (made) {
    cell->setAccessoryView(std::make_shared<ui::ImageView>(ui::Image::named("common_next_black")));
  }
  const std::size_t row = static_cast<std::size_t>(indexPath.row);
  const std::string title = row < titleGroupDataSource_.size() ? titleGroupDataSource_[row] : std::string();
  cell->textLabel()->setText(title);
  const auto value = getSubTitleWithTitle(title);
  cell->detailTextLabel()->setText(StringExtension::isNotEmpty(value) ? *value : std::string(kNotSet));
  return cell;
}

void UploadPaperInfoViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table,
                                                                     const ui::IndexPath& indexPath) {
  table.deselectRow(indexPath, true);
  const std::size_t row = static_cast<std::size_t>(indexPath.row);
  if (row >= titleGroupDataSource_.size()) return;
  const std::string& title = titleGroupDataSource_[row];
  UploadForm::openOptions(*this, title, infoModel_, getSelectInfoTypeWithTitle(title));
}

// Nothing is returned from the pushed screen directly. The form takes over a new school when
// kUploadAreaInfoSelectFinished arrives and updateUploadAreaInfo copies the shared record.
void UploadPaperInfoViewController::schoolBtnClick() {
  auto global = globalData();
  auto navigation = navigationController();
  if (!global || !navigation) return;
  // The choice starts from the form's school.
  if (auto shared = global->uploadAreaInfo(); shared && infoModel_->areaInfo()) {
    copyAreaInfoFrom(*infoModel_->areaInfo(), *shared);
  }
  auto grades = ScreenRegistry::create<SelectGradeViewController>(SchoolScreens::kSelectGradeScreen);
  if (!grades) return;
  grades->setFromInfoSelect(true);
  navigation->pushViewController(grades, true);
}

// Gives the message for the first missing choice, the school before the rows, or nullopt when all
// are there. Names are tested rather than ids, so an id whose lookup yields an empty name counts
// as not chosen.
std::optional<std::string> UploadPaperInfoViewController::failedCheck() const {
  // The shared record, made again when it was dropped.
  const auto global = globalData();
  const auto area = global ? global->uploadAreaInfo() : nullptr;
  if (!area || !StringExtension::isNotEmpty(area->hasSchoolName() ? std::optional(area->getSchoolName()) : std::nullopt)) {
    return std::string("请选择学校");
  }
  if (!StringExtension::isNotEmpty(infoModel_->subject())) return std::string("请选择科目");
  if (!StringExtension::isNotEmpty(infoModel_->paperType())) return std::string("请选择试卷类型");
  if (!StringExtension::isNotEmpty(infoModel_->halfGrade())) return std::string("请选择年级");
  if (!StringExtension::isNotEmpty(infoModel_->schoolYear())) return std::string("请选择试卷年份");
  return std::nullopt;
}

std::shared_ptr<ZoneSelfPaper> UploadPaperInfoViewController::paperFromChoices() const {
  auto paper = std::make_shared<ZoneSelfPaper>();
  paper->setUserId(TqnStoredUser::userId());
  paper->setSchoolYearId(infoModel_->schoolYearID());
  paper->setSchoolYearName(infoModel_->schoolYear().value_or(""));
  paper->setHalfGradeId(infoModel_->halfGradeID());
  paper->setHalfGradeName(infoModel_->halfGrade().value_or(""));
  paper->setPaperTypeId(infoModel_->paperTypeID());
  paper->setPaperTypeName(infoModel_->paperType().value_or(""));
  paper->setSubjectId(infoModel_->subjectID());
  paper->setSubjectName(infoModel_->subject().value_or(""));
  if (const auto& area = infoModel_->areaInfo()) {
    // Fields the area record lacks are left unset in the paper instead of being sent with a
    // made-up value.
    if (area->hasSchoolId()) paper->setSchoolId(area->getSchoolId());
    if (area->hasSchoolName()) paper->setSchoolName(area->getSchoolName());
    if (area->hasProvinceId()) paper->setProvinceId(area->getProvinceId());
    if (area->hasCityId()) paper->setCityId(area->getCityId());
    if (area->hasCountyId()) paper->setCountyId(area->getCountyId());
  }
  return paper;
}

void UploadPaperInfoViewController::nextBtnClick() {
  if (auto message = failedCheck()) {
    ProgressHUDExtension::showOnlyText(*message);
    return;
  }
  auto global = globalData();
  if (!global || !global->reqManager()) return;
  // Kept as a member because the reply handler goes on with this object: what was sent plus what
  // the server adds is what the upload screen and the observers receive.
  paper_ = paperFromChoices();
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  auto listener = TqnWaitingDialogTaskListener::listenerWithController(
      shared_from_this(), [weak](const std::shared_ptr<QReqResultContext>& context) {
        auto self = lockForm(weak);
        if (!self || !context || !self->paper_) return;
        auto created = context->hasArg(0) ? context->getModelArg(0, std::make_shared<ZoneSelfPaper>()) : nullptr;
        auto& paper = *self->paper_;
        if (created) {
          // Just the fields present in the reply are taken over; the others keep what the form
          // sent.
          if (created->hasId()) paper.setId(created->getId());
          if (created->hasPaperName()) paper.setPaperName(created->getPaperName());
          if (created->hasSourceType()) paper.setSourceType(created->getSourceType());
          if (created->hasCreateTime()) paper.setCreateTime(created->getCreateTime());
        }
        // No page has been sent at this point, so the image count starts at 0.
        paper.setImgNum(0);
        paper.setFlag(1);
        paper.setVisibleType(0);
        const auto state = globalData();
        const auto& user = state ? state->user : nullptr;
        // Without a stored user, or without these fields, the portrait and nickname become empty
        // strings rather than staying unset.
        paper.setHeadPortrait(user && user->hasHeadPortrait() ? user->getHeadPortrait() : "");
        paper.setNickname(user && user->hasNickname() ? user->getNickname() : "");
        paper.setUserId(TqnStoredUser::userId());
        auto upload = ScreenRegistry::create<UploadImagesViewController>(UploadImagesViewController::kClassName);
        auto navigation = self->navigationController();
        if (upload && navigation) {
          // The model is set before the push so that the upload screen has its paper by the time
          // it is shown.
          upload->setModel(self->paper_);
          navigation->pushViewController(upload, true);
        }
        // Posted even if the upload screen could not be made or pushed, since the reply to the
        // creation request has already come. Observers get the same shared object as the upload
        // screen, not a copy.
        fnd::NotificationCenter::defaultCenter().post(tqnnote::kAddMyAnswerOrPaperSuccessed,
                                                      fnd::NotificationObject(QModelPtr(self->paper_)));
      });
  global->reqManager()->addPaper(paper_, TqnReqManager::kHttp, listener);
}
