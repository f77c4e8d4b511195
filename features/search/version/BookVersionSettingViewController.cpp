/*
 * Loads the editions of one subject, sorts them into three school stages, and saves the book the
 * user picks. The reply fills one list for each stage and then selects a tab; the tab callback
 * makes that stage's list the table's source, with an edition to a section and a single row under
 * the opened one. Header clicks and book taps change openedBookVersion_ or
 * selectedMatchingVersion_ and reload the table, which reads its state back from those fields. A
 * tapped book stays local until the right button sends it to the server. The subject model is
 * shared with the screen before, so changes to it are seen there.
 */
#include "features/search/version/BookVersionSettingViewController.h"

#include <cstdlib>

#include "app/models/ZoneReadingContext.h"
#include "features/search/common/LockAs.h"
#include "features/search/common/SearchLists.h"
#include "models/community/UserAccounts.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "services/request/TqnReqManager.h"
#include "services/request/TqnWaitingDialogTaskListener.h"
#include "services/state/TqnGlobalData.h"
#include "services/storage/TqnAppData.h"

namespace {

// The divisor is 255.0 rather than 255 so that the division keeps its fraction: 247 / 255.0 is
// about 0.97, while whole-number division would give 0.
const ui::Color kListBackground = ui::Color::rgb(247 / 255.0, 247 / 255.0, 247 / 255.0);

// An edition's id is text; where it meets a type id it is read as a number.
std::int64_t numberOf(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 10); }

}  // namespace

// The result is a position in kStages, so grade 6 gives 0, 7 gives 1 and 10 gives 2. The order of
// the tabs and these numbers must change together.
std::optional<long> BookVersionSettingViewController::stageOfGrade(std::int64_t gradeId) {
  if (gradeId <= 0) return std::nullopt;
  if (gradeId <= 6) return 0;
  if (gradeId <= 9) return 1;
  return 2;
}

// Returns a list even for null input, so callers can ask its size without a check. The kept
// editions are the same objects as in the reply, not copies, which the pointer comparison for the
// opened edition relies on.
std::shared_ptr<TqnBookVersionList> BookVersionSettingViewController::dealWithOriginalBookVersionList(
    const TqnBookVersionList* list) {
  auto kept = std::make_shared<TqnBookVersionList>();
  if (!list) return kept;
  for (const auto& item : *list) {
    auto edition = std::dynamic_pointer_cast<TqnBookVersion>(item);
    if (!edition || !edition->hasSubMatchingList()) continue;
    const auto& books = edition->getSubMatchingList();
    if (books && books->size() > 0) kept->add(edition);
  }
  return kept;
}

// The model must be set and not null by now, since its title is read here and its subject id in
// the request. The views are built before the request because showReply needs the tab view to
// present its result.
void BookVersionSettingViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(model_->title);
  setupUI();
  bookVersionListRequest();
}

void BookVersionSettingViewController::setupUI() {
  view()->setBackgroundColor(ui::Color::white());
  initWithRightButtonWithImage(nullptr, std::string(kDoneTitle));
  // The button is held by this screen, so its handler takes a weak pointer; a strong one would
  // keep the screen alive through its own button.
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  rightButton()->addTarget(
      [weak](ui::Control&) {
        if (auto self = lockAs<BookVersionSettingViewController>(weak)) self->rightButtonClick();
      },
      ui::ControlEvent::TouchUpInside);

  const ui::Rect bounds = view()->bounds();
  const double bar = navigationBarHeight();
  auto tabs = std::make_shared<RVX_TabView>(ui::Rect{0, bar, bounds.width(), kTabHeight});
  // showReply picks the tab itself, once it knows which stages have editions and which grade is
  // saved.
  tabs->setAutoSelected(false);
  auto self = shared_from_this();
  tabs->setDelegate(std::dynamic_pointer_cast<RVX_TabViewDelegate>(self));
  // Placed below the navigation image so that the bar stays on top. The view holds the tabs from
  // here on, as tabView_ is only a weak pointer and would expire with the local one; the table
  // further down follows the same pattern.
  view()->insertSubviewBelow(tabs, navImageView());
  tabView_ = tabs;

  // The table fills what is left under the tabs. With a bar of 64 and a view 667 high, the tabs
  // end at 64 + 34 = 98 and the table is 569 high.
  const double top = tabs->frame().maxY();
  auto table = std::make_shared<ui::TableView>(ui::Rect{0, top, bounds.width(), bounds.height() - top});
  table->setDataSource(std::dynamic_pointer_cast<ui::TableViewDataSource>(self));
  table->setDelegate(std::dynamic_pointer_cast<ui::TableViewDelegate>(self));
  table->setTableFooterView(std::make_shared<ui::View>());
  table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  table->setRowHeight(BookVersionSettingTableViewCell::cellHeight());
  table->setSectionHeaderHeight(BookVersionSettingSectionHeader::headerHeight());
  table->setBackgroundColor(kListBackground);
  table->setShowsVerticalScrollIndicator(false);
  auto gap = std::make_shared<ui::View>(ui::Rect{0, 0, bounds.width(), 10});
  gap->setBackgroundColor(kListBackground);
  table->setTableHeaderView(gap);
  table->registerHeaderFooterClass<BookVersionSettingSectionHeader>(BookVersionSettingSectionHeader::headerIndentifier());
  view()->insertSubviewBelow(table, navImageView());
  tableView_ = table;
}

// A book tapped in this visit wins over the saved one. Null when there is neither, so callers must
// check.
std::shared_ptr<TqnMatchingVersion> BookVersionSettingViewController::getCurrentSettingMatchingVersion() const {
  return selectedMatchingVersion_ ? selectedMatchingVersion_ : model_->matchingVersion;
}

void BookVersionSettingViewController::bookVersionListRequest() {
  const auto global = globalData();
  if (!global || !global->reqManager()) return;
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  auto listener = TqnWaitingDialogTaskListener::listenerWithController(
      shared_from_this(), [weak](const std::shared_ptr<QReqResultContext>& result) {
        if (auto self = lockAs<BookVersionSettingViewController>(weak)) self->showReply(*result);
      });
  global->reqManager()->getBookVersionListWithUserID(TqnStoredUser::userId(), model_->subjectId,
                                                     TqnReqManager::kHttp, listener);
}

// Fills the stage lists before any tab is selected, because the tab callback turns down calls
// until there is one list for each stage.
void BookVersionSettingViewController::showReply(const QReqResultContext& result) {
  dataSourceArray_.clear();
  std::vector<bool> shown;
  for (std::uint64_t i = 0; i < kStages.size(); ++i) {
    // Reply arguments 0 to 2 are the stages in the order of kStages. A missing or null one still
    // adds an empty list, so that positions in the array keep matching the tabs; its entry in
    // shown is then false.
    std::shared_ptr<TqnBookVersionList> list;
    if (result.hasArg(i)) list = result.getModelArg(i, std::make_shared<TqnBookVersionList>());
    dataSourceArray_.push_back(dealWithOriginalBookVersionList(list.get()));
    shown.push_back(dataSourceArray_.back()->size() > 0);
  }
  auto tabs = tabView();
  if (!tabs) return;
  tabs->setShowDataSource(shown);
  tabs->setDataSource({kStages.begin(), kStages.end()});
  // Argument 3 is the saved edition. It replaces the model's value only when it has an id;
  // otherwise what the shared model already held is kept.
  if (result.hasArg(3)) {
    if (auto saved = result.getModelArg(3, std::make_shared<TqnMatchingVersion>()); saved && saved->hasId()) {
      model_->matchingVersion = saved;
    }
  }
  // The first shown tab is the fallback. A saved grade of 8 gives stage 1 and opens the second
  // tab; a grade of 0 has no stage, so the fallback stands.
  long index = tabs->firstIndex();
  if (const auto& saved = model_->matchingVersion; saved && saved->hasGradeId()) {
    index = stageOfGrade(saved->getGradeId()).value_or(index);
  }
  tabs->setSelectedIndex(index);
}

void BookVersionSettingViewController::rightButtonClick() { setBookVersionRequest(); }

// Without a tapped book nothing is sent: the screen closes if the subject already has a saved
// edition, and otherwise asks the user to choose and stays open.
void BookVersionSettingViewController::setBookVersionRequest() {
  if (!selectedMatchingVersion_) {
    if (model_->matchingVersion) {
      if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
    } else {
      SearchLists::showText(kChooseText);
    }
    return;
  }
  const auto global = globalData();
  if (!global || !global->reqManager()) return;
  auto choice = std::make_shared<TqnMatchingUser>();
  // The stored user, the one the server knows this device by.
  choice->setUserId(TqnStoredUser::userId());
  choice->setSubjectId(model_->subjectId);
  // A missing id goes out as 0, here and for the type id below.
  choice->setMatchingVersionId(selectedMatchingVersion_->hasId() ? selectedMatchingVersion_->getId() : 0);
  choice->setBookVersionTypeId(
      selectedMatchingVersion_->hasBookVersionTypeId() ? selectedMatchingVersion_->getBookVersionTypeId() : 0);
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  // The reply handler holds the subject strongly and the screen weakly, so the subject can be
  // marked as set even after the screen has gone, while closing the screen is skipped in that
  // case.
  auto subject = model_;
  auto listener = TqnWaitingDialogTaskListener::listenerWithController(
      shared_from_this(), [weak, subject](const std::shared_ptr<QReqResultContext>&) {
        // Saved on the server whether or not the screen is still there.
        subject->seleted = true;
        if (const auto data = BaseViewController::appData()) data->setHasSetBookVersionInfo(true);
        auto self = lockAs<BookVersionSettingViewController>(weak);
        if (!self) return;
        if (auto navigation = self->navigationController()) navigation->popViewControllerAnimated(true);
      });
  global->reqManager()->setBookVersionWithMatchingUser(choice, TqnReqManager::kHttp, listener);
}

// Calls before the reply, or with an index outside the three stages, are ignored. Changing the
// stage also closes the opened edition, so the new list starts with its sections folded.
void BookVersionSettingViewController::tabView(RVX_TabView&, long index) {
  if (dataSourceArray_.size() != kStages.size() || index < 0 || index >= static_cast<long>(kStages.size())) return;
  dataSource_ = dataSourceArray_[static_cast<std::size_t>(index)];
  openedBookVersion_.reset();
  if (auto table = tableView()) table->reloadData();
}

// A single pointer holds the opened edition, so opening one closes the one before it.
void BookVersionSettingViewController::sectionHeaderDidClickArrowBtn(BookVersionSettingSectionHeader& header,
                                                                     bool open) {
  openedBookVersion_ = open ? header.model() : nullptr;
  if (auto table = tableView()) table->reloadData();
}

// Keeps the choice without sending it. The reload passes it to the visible rows and headers
// through getCurrentSettingMatchingVersion.
void BookVersionSettingViewController::cellDidSelectWithModel(BookVersionSettingTableViewCell&,
                                                              const std::shared_ptr<TqnMatchingVersion>& model) {
  selectedMatchingVersion_ = model;
  if (auto table = tableView()) table->reloadData();
}

// Maps a section to its edition in the current stage. Null when no stage is selected yet, the
// section is out of range or the item has another type.
std::shared_ptr<TqnBookVersion> BookVersionSettingViewController::editionAt(int section) const {
  if (!dataSource_ || section < 0 || static_cast<std::size_t>(section) >= dataSource_->size()) return nullptr;
  return std::dynamic_pointer_cast<TqnBookVersion>(dataSource_->get(static_cast<std::size_t>(section)));
}

int BookVersionSettingViewController::numberOfSectionsInTableView(ui::TableView&) {
  return dataSource_ ? static_cast<int>(dataSource_->size()) : 0;
}

int BookVersionSettingViewController::tableViewNumberOfRowsInSection(ui::TableView&, int section) {
  const auto edition = editionAt(section);
  // Compares the objects, not their ids. The test for null comes first because openedBookVersion_
  // is null while everything is closed, and two null pointers would otherwise count as a match and
  // add a row.
  return edition && edition == openedBookVersion_ ? 1 : 0;
}

std::shared_ptr<ui::TableViewCell> BookVersionSettingViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
  auto cell = BaseTableViewCell::dequeueReusableCellWithTableView<BookVersionSettingTableViewCell>(tableView);
  cell->setDelegate(std::dynamic_pointer_cast<BookVersionSettingTableViewCellDelegate>(shared_from_this()));
  // Given before the edition, so that the setting is in place when setModel shows the books.
  cell->setSettingModel(getCurrentSettingMatchingVersion());
  cell->setModel(editionAt(indexPath.section));
  return cell;
}

// Matches on type id and grade, not on the setting's own id. For a setting with type id 12 and
// grade 8, an edition with id "12" matches if one of its books is for grade 8; one that stops at
// grade 7 does not.
bool BookVersionSettingViewController::holdsSetting(const TqnBookVersion& edition,
                                                    const TqnMatchingVersion& setting) const {
  if (!edition.hasId() || !setting.hasBookVersionTypeId() || !setting.hasGradeId()) return false;
  if (setting.getBookVersionTypeId() != numberOf(edition.getId())) return false;
  if (!edition.hasSubMatchingList() || !edition.getSubMatchingList()) return false;
  for (const auto& item : *edition.getSubMatchingList()) {
    auto book = std::dynamic_pointer_cast<TqnMatchingVersion>(item);
    if (book && book->hasGradeId() && book->getGradeId() == setting.getGradeId()) return true;
  }
  return false;
}

std::shared_ptr<ui::View> BookVersionSettingViewController::tableViewViewForHeaderInSection(ui::TableView& tableView,
                                                                                            int section) {
  auto header = BookVersionSettingSectionHeader::dequeueReusableHeaderWithTableView(tableView);
  header->setDelegate(std::dynamic_pointer_cast<BookVersionSettingSectionHeaderDelegate>(shared_from_this()));
  const auto edition = editionAt(section);
  header->setModel(edition);
  const bool open = edition && edition == openedBookVersion_;
  const auto setting = getCurrentSettingMatchingVersion();
  // A header is marked only while its section is closed; once it is open, the strip below marks
  // the book itself. The pointer checks must stay ahead of holdsSetting, which takes references.
  header->setIsSetting(!open && edition && setting && holdsSetting(*edition, *setting));
  header->setIsOpen(open);
  return header;
}
