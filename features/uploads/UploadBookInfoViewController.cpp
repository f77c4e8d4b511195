/*
 * Runs a two-section form whose rows are found by their titles: the title decides which value a
 * row shows and which option list a tap opens. The chosen values live in one UploadInfoModel that
 * is shared with the option list, while the textbook name lives only in the text field. Coming
 * back to the form reloads the table, which brings new choices into view. The next button checks
 * the fields, copies them into a new answer record and pushes the cover step.
 */
#include "features/uploads/UploadBookInfoViewController.h"

#include <cmath>

#include "app/ScreenRegistry.h"
#include "app/utils/ImageExtension.h"
#include "app/utils/Rgb.h"
#include "app/utils/StringExtension.h"
#include "app/views/ProgressHUDExtension.h"
#include "features/uploads/SelectInfoListViewController.h"
#include "features/uploads/UploadCoverViewController.h"
#include "features/uploads/UploadForm.h"
#include "framework/base/QUtf16.h"
#include "models/book/ZoneAnswers.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

void UploadBookInfoViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  // Made before the table, whose rows read their values from it.
  infoModel_ = std::make_shared<UploadInfoModel>();
  setTitle(kTitle);
  setupDataSource();
  setupUI();
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  auto& center = fnd::NotificationCenter::defaultCenter();
  // Listens to this form's own field only; calling textField() here also creates it. The handler
  // holds the form weakly, so the registration does not keep the form alive.
  textObserver_ = fnd::ObserverRegistration(
      center, center.addObserver(ui::kTextFieldTextDidChangeNotification, textField().get(),
                                 [weak](const fnd::Notification&) {
                                   if (auto self = std::static_pointer_cast<UploadBookInfoViewController>(weak.lock())) {
                                     self->textFieldTextDidChange();
                                   }
                                 }));
}

// The option list writes into the shared model without telling this form, so the rows are read
// again whenever the form appears. On the first appearance this simply repeats the load.
void UploadBookInfoViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  if (tableView_) tableView_->reloadData();
}

void UploadBookInfoViewController::setupDataSource() {
  // Two groups, to match the fixed 2 returned by numberOfSectionsInTableView; a change in the
  // number of groups needs a change there. The titles also serve as keys in getSubTitleWithTitle
  // and getSelectInfoTypeWithTitle.
  titleGroupDataSource_ = {{kNameRow, kVersionRow}, {kGradeRow, kSubjectRow, kYearRow}};
}

void UploadBookInfoViewController::setupUI() {
  tableView_ = UploadForm::makeTable(*this);
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  UploadForm::addNextFooter(*tableView_, kNextTitle, [weak] {
    if (auto me = std::static_pointer_cast<UploadBookInfoViewController>(weak.lock())) me->nextBtnClick();
  });
  view()->addSubview(tableView_);
}

// Makes the field on first use and then returns the same one, so the typed name survives table
// reloads. The width grows with the screen: 320 gives 200, and 375 gives 234.375, cut to 234.
const std::shared_ptr<ui::TextField>& UploadBookInfoViewController::textField() {
  if (!textField_) {
    textField_ = std::make_shared<ui::TextField>(ui::Rect{0, 0, std::floor(ui::Screen::size().width / 320 * 200), 50});
    textField_->setTextAlignment(ui::TextAlignment::Right);
    textField_->setFont(ui::Font::systemFont(13));
    textField_->setTextColor(rgb(83, 83, 83));
    textField_->setPlaceholder(kNamePlaceholder);
    textField_->setPlaceholderColor(rgb(83, 83, 83));
  }
  return textField_;
}

// Gives the value to show for a row, or none when nothing is chosen or the title is unknown. The
// grade row joins grade and term; without a grade the term is not shown even if the model has one.
std::optional<std::string> UploadBookInfoViewController::getSubTitleWithTitle(const std::string& title) const {
  if (!infoModel_) return std::nullopt;
  if (title == kVersionRow) return infoModel_->bookVersion();
  if (title == kGradeRow) {
    const auto grade = infoModel_->grade();
    if (!grade) return std::nullopt;
    return *grade + infoModel_->volumes();
  }
  if (title == kSubjectRow) return infoModel_->subject();
  if (title == kYearRow) return infoModel_->version();
  return std::nullopt;
}

// Maps a row to the option list's type. The grade row uses the type with the term strip, so one
// list sets both grade and term. The name row and unknown titles give 0, which is no list type.
std::uint64_t UploadBookInfoViewController::getSelectInfoTypeWithTitle(const std::string& title) {
  if (title == kVersionRow) return SelectInfoListViewController::kBookVersion;
  if (title == kGradeRow) return SelectInfoListViewController::kGradeWithTerm;
  if (title == kSubjectRow) return SelectInfoListViewController::kSubject;
  if (title == kYearRow) return SelectInfoListViewController::kTextbookYear;
  return 0;
}

int UploadBookInfoViewController::tableViewNumberOfRowsInSection(ui::TableView&, int section) {
  return section >= 0 && section < static_cast<int>(titleGroupDataSource_.size())
             ? static_cast<int>(titleGroupDataSource_[static_cast<std::size_t>(section)].size())
             : 0;
}

std::shared_ptr<ui::TableViewCell> UploadBookInfoViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
  auto cell = UploadForm::dequeueRow(table, kCellIdentifier);
  const auto& title =
      titleGroupDataSource_[static_cast<std::size_t>(indexPath.section)][static_cast<std::size_t>(indexPath.row)];
  cell->textLabel()->setText(title);
  if (title == kNameRow) {
    // A reused cell may still show another row's value, so the text is cleared before the field is
    // put in.
    cell->detailTextLabel()->setText("");
    cell->setAccessoryView(textField());
  } else {
    const auto value = getSubTitleWithTitle(title);
    cell->detailTextLabel()->setText(StringExtension::isNotEmpty(value) ? *value : std::string(kNotSet));
    // A reused cell may carry the text field or no accessory at all; both get the arrow. An arrow
    // already there is kept instead of being built again.
    if (!std::dynamic_pointer_cast<ui::ImageView>(cell->accessoryView())) {
      cell->setAccessoryView(std::make_shared<ui::ImageView>(ui::Image::named("common_next_black")));
    }
  }
  return cell;
}

void UploadBookInfoViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table,
                                                                    const ui::IndexPath& indexPath) {
  table.deselectRow(indexPath, true);
  const auto& title =
      titleGroupDataSource_[static_cast<std::size_t>(indexPath.section)][static_cast<std::size_t>(indexPath.row)];
  // The name is typed in place, so this row has no option list to open.
  if (title == kNameRow) return;
  UploadForm::openOptions(*this, title, infoModel_, getSelectInfoTypeWithTitle(title));
}

std::string UploadBookInfoViewController::cutName(const std::string& text, std::size_t limit) {
  return qtext::prefixUtf16(text, limit);
}

void UploadBookInfoViewController::textFieldTextDidChange() {
  auto& field = textField();
  // A pinyin composition is cut only once it is committed.
  if (field->textInputModePrimaryLanguage() == "zh-Hans" && field->markedTextRange()) return;
  // Counted in UTF-16 units, so a character outside the basic plane counts as two. A name within
  // the limit is left untouched, which avoids rewriting the field at each keystroke.
  if (qtext::utf16Length(field->text()) <= kNameLimit) return;
  field->setText(cutName(field->text()));
}

// Checks from top to bottom and stops at the first empty field, so the user gets one message at a
// time. It reads textField_ directly because a const method cannot call the creating textField();
// a field not yet made counts as an empty name. infoModel_ must not be null, which nextBtnClick
// tests first.
std::optional<std::string> UploadBookInfoViewController::failedCheck() const {
  const std::string name = textField_ ? textField_->text() : std::string();
  if (!StringExtension::isNotEmpty(name)) return std::string("请输入课本名称");
  if (!StringExtension::isNotEmpty(infoModel_->bookVersion())) return std::string("请选择配套版本");
  if (!StringExtension::isNotEmpty(infoModel_->grade())) return std::string("请选择年级");
  if (!StringExtension::isNotEmpty(infoModel_->subject())) return std::string("请选择科目");
  if (!StringExtension::isNotEmpty(infoModel_->version())) return std::string("请选择课本年份");
  return std::nullopt;
}

void UploadBookInfoViewController::nextBtnClick() {
  if (!infoModel_) return;
  if (auto message = failedCheck()) {
    ProgressHUDExtension::showOnlyText(*message);
    return;
  }
  auto answer = std::make_shared<ZoneSelfAnswer>();
  // The barcode is optional; the record's barcode is left unset when the caller gave none or an
  // empty one.
  if (StringExtension::isNotEmpty(barCode_)) answer->setBarCode(*barCode_);
  answer->setBookName(textField()->text());
  answer->setBookVersionId(infoModel_->bookVersionID());
  answer->setGradeId(infoModel_->gradeID());
  // The term is not among the checks above, so this passes on whatever the model holds.
  answer->setVolumesId(infoModel_->volumesID());
  answer->setSubjectId(infoModel_->subjectID());
  // Can be dereferenced here because failedCheck has just refused a missing version.
  answer->setVersion(*infoModel_->version());
  auto cover = ScreenRegistry::create<UploadCoverViewController>(UploadCoverViewController::kClassName);
  auto navigation = navigationController();
  // Without a cover screen or a navigation controller the tap ends here and the filled form stays
  // as it was.
  if (!cover || !navigation) return;
  // The record and the type are handed over before the push, so the cover step has both when it is
  // shown.
  cover->setAnswer(answer);
  cover->setType(UploadCoverViewController::kFromBookForm);
  navigation->pushViewController(cover, true);
}
