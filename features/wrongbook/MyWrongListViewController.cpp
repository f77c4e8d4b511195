/*
 * Keeps the wrong-question list in step with server replies, deletions and the editor's saved
 * questions. One flat data source holds the questions; tableViewReloadData regroups it into month
 * sections, which the table callbacks then read by index path. Replies and editor completions
 * change that data source and the counters in sumModel_, then redraw the table and the header
 * strip. The filter model from requestProblem() is shared by paging, the subject menu and the
 * checks on whether a saved question still belongs in the list. A change to the data source must
 * be followed by tableViewReloadData, or sections and rows answer from the old grouping.
 */
#include "features/wrongbook/MyWrongListViewController.h"

#include <algorithm>

#include "app/models/ZoneReadingContext.h"
#include "app/utils/DateExtension.h"
#include "app/utils/Rgb.h"
#include "app/views/ProgressHUDExtension.h"
#include "features/wrongbook/MyWrongEditViewController.h"
#include "features/wrongbook/MyWrongTableViewCell.h"
#include "framework/base/QUtf16.h"
#include "platform/foundation/Log.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"
#include "services/request/TqnReqManager.h"
#include "services/request/TqnWaitingDialogTaskListener.h"
#include "services/state/TqnGlobalData.h"
#include "services/storage/TqnAppData.h"

namespace {
const ui::Color kRed = rgb(238, 69, 69);

// Turns the weak reference captured by callbacks back into the controller, or null once it is
// gone. The cast is unchecked, so only a weak pointer made from this class may be passed in.
std::shared_ptr<MyWrongListViewController> lockWrong(const std::weak_ptr<ui::Responder>& weak) {
  return std::static_pointer_cast<MyWrongListViewController>(weak.lock());
}

// A question without a learn type counts as not mastered, the same as one with any value other
// than 1.
bool mastered(const ZoneSelfProblem& p) { return p.hasLearnType() && p.getLearnType() == 1; }
// The fallback lets callers tell a missing subject apart: the filter uses -1 for no filter, while
// a saved question without a subject is compared as 0.
std::int64_t subjectOf(const ZoneSelfProblem& p, std::int64_t fallback) {
  return p.hasSubjectId() ? p.getSubjectId() : fallback;
}

// The questions of a reply page that can be shown: one without an id can be
// neither edited nor deleted and is left out.
std::shared_ptr<ZoneSelfProblemList> usable(const ZoneSelfProblemList& page) {
  auto kept = std::make_shared<ZoneSelfProblemList>();
  std::size_t dropped = 0;
  for (const auto& item : page) {
    auto problem = std::dynamic_pointer_cast<ZoneSelfProblem>(item);
    if (problem && problem->hasId()) {
      // The same object is shared, not copied, so later edits in place reach the data source and
      // the month groups alike.
      kept->add(problem);
    } else {
      ++dropped;
    }
  }
  if (dropped > 0) fnd::writeLog("wrong questions: " + std::to_string(dropped) + " reply items without an id left out");
  return kept;
}

std::shared_ptr<ui::Label> stripLabel(const ui::Rect& frame, const std::string& text) {
  auto label = std::make_shared<ui::Label>(frame);
  label->setFont(ui::Font::systemFont(12));
  label->setTextColor(ui::Color::gray(0.2));
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setText(text);
  return label;
}

}  // namespace

// Builds the section key from the first seven characters of the add time. "2016-09-12 08:30:00"
// gives "2016-09", then "2016年09", then the closing "月". The whole string must parse as a date, so
// a text that merely starts like one still lands under the unknown month.
std::string MyWrongListViewController::monthKey(const ZoneSelfProblem& problem) {
  if (!problem.hasAddTime()) return kUnknownMonth;
  const std::string& time = problem.getAddTime();
  // The length test comes first and keeps substr from cutting a key shorter than year and month.
  if (time.size() < 7 || !DateExtension::getDateWithDateStr(time, "yyyy-MM-dd HH:mm:ss")) return kUnknownMonth;
  std::string key = time.substr(0, 7);
  // The search resumes at the place just replaced; the character now there is no hyphen, so the
  // loop moves on and ends.
  for (std::size_t at = key.find('-'); at != std::string::npos; at = key.find('-', at)) key.replace(at, 1, "年");
  return key + "月";
}

// The format must contain "%ld": find would otherwise return npos and replace would throw.
ui::AttributedString MyWrongListViewController::counterText(const char* format, std::int64_t count) {
  std::string text = format;
  const std::string digits = std::to_string(count);
  text.replace(text.find("%ld"), 3, digits);
  ui::AttributedString out(text);
  // Both formats put four characters, a colon and two spaces before the number, hence index 7. A
  // count of 120 colours units 7 to 9. Changing the wording of a format means changing this offset
  // too.
  out.addAttributes({7, qtext::utf16Length(digits)}, {.color = kRed});
  return out;
}

// A reply without a total reads as 0, so the counters can be shown and adjusted before the first
// page arrives.
std::int64_t MyWrongListViewController::problemSum() const {
  return sumModel_->hasProblemSum() ? sumModel_->getProblemSum() : 0;
}
std::int64_t MyWrongListViewController::learnSum() const {
  return sumModel_->hasLearnSum() ? sumModel_->getLearnSum() : 0;
}

// Takes signed differences and writes only the model; the labels keep their old text until
// setHeadViewInfo runs.
void MyWrongListViewController::addToSums(std::int64_t problems, std::int64_t learnt) {
  sumModel_->setProblemSum(problemSum() + problems);
  sumModel_->setLearnSum(learnSum() + learnt);
}

void MyWrongListViewController::viewDidLoad() {
  MyListBaseViewController::viewDidLoad();
  setDeleteBtnTitle(kDeleteTitle);
  setNoResultImageName(kNoResultImage);
  setNoResultText(kNoResultText);
  // The header strip must exist before the table is placed, because the table's top is taken from
  // the strip's lower edge.
  setupUI();
  if (auto table = tableView()) {
    const auto mark = ui::Image::named(MyWrongTableViewCell::kSelectImage);
    const ui::Rect f = table->View::frame();
    // The table is made wider than the screen by 15 points plus the selection mark, 22 when the
    // image is not found. A view 375 wide with a mark of 22 gives 412, so the right 37 points lie
    // outside the view.
    table->setFrame({0, headView()->frame().maxY(), view()->bounds().width() + 15 + (mark ? mark->size().width : 22),
                     f.height() - kHeadHeight});
    table->setRowHeight(MyWrongTableViewCell::cellHeight());
  }
  // setupUI added the strip to the view after the title bar, so the bar is raised above it again,
  // and above the table.
  if (navImageView()) view()->bringSubviewToFront(navImageView());
  tableViewReloadData();
  const auto data = appData();
  // The guide is added last so that it covers the list, and it keeps appearing on load until
  // dismissPromptBtnClick stores the flag.
  if (data && !data->hasWrongGuide()) view()->addSubview(promptView());
}

void MyWrongListViewController::setupUI() {
  const double W = ui::Screen::size().width;
  const double top = navigationBarHeight();
  // The button handlers capture this weak reference because the controller owns the buttons; a
  // strong one would form a cycle and keep the screen alive.
  std::weak_ptr<ui::Responder> weak = weak_from_this();

  initWithRightButtonWithImage(ui::Image::named("zone_problem_tag_close"), std::string());
  if (const auto& right = rightButton()) {
    right->setImage(ui::Image::named("zone_problem_tag_open"), ui::ControlState::Selected);
    right->addTarget(
        [weak](ui::Control&) {
          if (auto self = lockWrong(weak)) self->rightButtonClick();
        },
        ui::ControlEvent::TouchUpInside);
    const ui::Rect r = right->frame();
    // The filter button borrows the right button's frame for its size and height in the bar, then
    // is centred horizontally. It is therefore created only when the right button exists, and
    // later users check pulldownBtn_ for null.
    pulldownBtn_ = std::make_shared<ui::Button>(ui::ButtonType::Custom, r);
    pulldownBtn_->setCenter({navImageView()->bounds().width() / 2, r.midY()});
    const auto arrow = ui::Image::named("zone_arrow_down");
    pulldownBtn_->setImage(arrow);
    pulldownBtn_->setTitle(std::string(kAllTitle));
    pulldownBtn_->setTitleColor(ui::Color::black());
    pulldownBtn_->titleLabel()->setFont(right->titleLabel()->font());
    pulldownBtn_->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    pulldownBtn_->setImageEdgeInsets({0, r.width() - 30, 0, 0});
    pulldownBtn_->addTarget(
        [weak](ui::Control&) {
          if (auto self = lockWrong(weak)) self->pulldownBtnClick();
        },
        ui::ControlEvent::TouchUpInside);
    navImageView()->addSubview(pulldownBtn_);
  }

  auto head = std::make_shared<ui::View>(ui::Rect{0, top, W, kHeadHeight});
  head->setBackgroundColor(ui::Color::white());
  // Stays hidden until tableViewReloadData finds at least one row.
  head->setHidden(true);
  auto left = stripLabel({0, 0, W / 2, kHeadHeight}, "错题总数:");
  auto line = std::make_shared<ui::View>(ui::Rect{left->frame().maxX(), 10, ui::Screen::pixel(), 20});
  line->setBackgroundColor(rgb(229, 229, 229));
  auto right = stripLabel({line->frame().maxX(), 0, W / 2 - ui::Screen::pixel(), kHeadHeight}, "已会错题:");
  head->addSubview(left);
  head->addSubview(line);
  head->addSubview(right);
  view()->addSubview(head);
  // The strip and its labels are kept as weak members, owned by the view tree. They have to be
  // added to it before the local pointers go out of scope.
  headView_ = head;
  problemNumLabel_ = left;
  learnNumLabel_ = right;
}

// Groups the flat list into months, with sections in the order a month is first met. Questions
// from September, August and September again give two sections: September with two rows, then
// August with one.
void MyWrongListViewController::setupDataSourceDicAndSortedkeys() {
  sortedKeys_.clear();
  dataSourceDic_.clear();
  if (!dataSource()) return;
  for (const auto& item : *dataSource()) {
    auto problem = std::dynamic_pointer_cast<ZoneSelfProblem>(item);
    if (!problem) continue;
    const std::string key = monthKey(*problem);
    // try_emplace reports whether the month is new, so a key enters sortedKeys_ once. The map
    // orders its keys by text, which is why the section order needs its own vector.
    auto [at, added] = dataSourceDic_.try_emplace(key);
    if (added) sortedKeys_.push_back(key);
    at->second.push_back(problem);
  }
}

void MyWrongListViewController::setHeadViewInfo() {
  if (auto left = problemNumLabel()) left->setAttributedText(counterText(kTotalFormat, problemSum()));
  if (auto right = learnNumLabel()) right->setAttributedText(counterText(kLearnFormat, learnSum()));
}

// Single route from a changed data source to the screen. Grouping runs first because the empty
// state, the button title and the table's answers depend on it.
void MyWrongListViewController::tableViewReloadData() {
  setupDataSourceDicAndSortedkeys();
  auto table = tableView();
  auto head = headView();
  if (!table || !head) return;
  const bool rows = !sortedKeys_.empty();
  noResultView()->setHidden(rows);
  setUploadBtnTitle(rows ? kMoreTitle : kAddTitle);
  head->setHidden(!rows);
  ui::Rect f = table->View::frame();
  // With no rows the strip is hidden and the table moves up to the title bar; with rows it starts
  // below the strip.
  f.origin.y = rows ? head->frame().maxY() : navigationBarHeight();
  table->setFrame(f);
  // Row numbers may have shifted after regrouping, so edit mode and its selection are ended before
  // the table reloads.
  if (table->isEditing()) tableViewEndEditing(true);
  updateDeleteBtn();
  table->reloadData();
}

// Toggles the display of mastered questions. It is ignored during editing, where reloading the
// table would lose the rows selected for deletion. The data is unchanged, so the table reloads
// without regrouping.
void MyWrongListViewController::rightButtonClick() {
  auto table = tableView();
  const auto& right = rightButton();
  if (!table || !right || table->isEditing()) return;
  right->setSelected(!right->isSelected());
  showLearnlLight_ = right->isSelected();
  table->reloadData();
}

void MyWrongListViewController::pulldownBtnClick() { showOrHide(*pulldownView()); }

// Created on first use and kept, so the chosen subject survives between page requests. The editor
// for a new question receives this same object.
std::shared_ptr<ZoneSelfProblem> MyWrongListViewController::requestProblem() {
  if (!requestProblem_) requestProblem_ = makeFilterModel<ZoneSelfProblem>();
  return requestProblem_;
}

std::shared_ptr<TqnPulldownView> MyWrongListViewController::pulldownView() {
  if (!pulldownView_) pulldownView_ = makeSubjectPulldown(ui::Screen::size().height - navigationBarHeight());
  return pulldownView_;
}

void MyWrongListViewController::pulldownViewDidClidked(TqnPulldownView&, std::int64_t modelId,
                                                       const std::string& title) {
  if (pulldownBtn_) pulldownBtn_->setTitle(title);
  // The subject has to be set before loading, since getListRequest sends this model as its filter.
  requestProblem()->setSubjectId(modelId);
  loadNewData();
}

void MyWrongListViewController::pulldownViewIsEndHiddenOrEndShow(TqnPulldownView& panel) {
  if (pulldownBtn_) pointArrow(*pulldownBtn_, panel);
}

// Built once and reused. The controller owns the view and the view's handler points back weakly,
// which avoids a cycle.
std::shared_ptr<ui::View> MyWrongListViewController::promptView() {
  if (promptView_) return promptView_;
  const std::weak_ptr<ui::Responder> weak = weak_from_this();
  promptView_ = makeGuidePrompt({.title = kGuideTitle,
                                 .titleFontSize = 16,
                                 .titleColor = ui::Color::gray(0.2),
                                 .text = kGuideText,
                                 .textColor = ui::Color::gray(0.4),
                                 .width = view()->bounds().width(),
                                 .clipsCorners = false},
                                [weak] {
                                  if (auto self = lockWrong(weak)) self->dismissPromptBtnClick();
                                });
  return promptView_;
}

void MyWrongListViewController::dismissPromptBtnClick() {
  if (const auto data = appData()) data->setHasWrongGuide(true);
  if (promptView_) promptView_->removeFromSuperview();
}

// Requests the page after the last known id and merges the reply. The first page replaces the list
// and the counters; later pages only append, leaving the counters as they are.
void MyWrongListViewController::getListRequest() {
  const auto global = globalData();
  if (!global || !global->reqManager()) return;
  const std::int64_t lastId = lastRowId<ZoneSelfProblem>();
  // The page number is fixed when the request goes out, so the reply is treated as the page it
  // answers even if page() has changed since.
  const std::int64_t asked = page();
  auto listener = pageListener<MyWrongListViewController>(
      [asked](MyWrongListViewController& self, const std::shared_ptr<QReqResultContext>& result) {
        auto read = result->hasArg(0) ? result->getModelArg(0, std::make_shared<ZoneSelfProblemList>()) : nullptr;
        auto sum = asked == 0 && result->hasArg(1) ? result->getModelArg(1, std::make_shared<ZoneProblemSum>())
                                                   : nullptr;
        // Counted before items without an id are dropped. If 20 arrive and one is dropped, 19 are
        // kept but the page was still full, so loading more must stay possible.
        const std::size_t received = read ? read->size() : 0;
        auto page = read ? usable(*read) : std::make_shared<ZoneSelfProblemList>();
        if (asked != 0) {
          self.dataSource()->addAll(*page);
        } else {
          self.setDataSource(page);
          // Local counter adjustments end here: the server's totals take over, or zeros when the
          // reply has none.
          self.sumModel_ = sum ? sum : std::make_shared<ZoneProblemSum>();
          self.setHeadViewInfo();
        }
        auto table = self.tableView();
        // A short page, including a missing one counted as 0, means nothing follows, so the footer
        // stops asking for more.
        if (table && static_cast<std::int64_t>(received) < kPageSize) {
          if (const auto& footer = table->refreshFooter()) footer->endRefreshingWithNoMoreData();
        }
        self.listRequestFinished(true);
        self.tableViewReloadData();
        if (asked == 0) self.scrollToTop();
      });
  global->reqManager()->getProblemList(requestProblem(), page(), kPageSize, lastId, TqnReqManager::kHttp, listener);
}

// Maps a table position to a question through the month groups. A negative or too large section or
// row gives null, so callers must check the result.
std::shared_ptr<ZoneSelfProblem> MyWrongListViewController::getModelWithIndexPath(const ui::IndexPath& indexPath) const {
  if (indexPath.section < 0 || static_cast<std::size_t>(indexPath.section) >= sortedKeys_.size()) return nullptr;
  const auto at = dataSourceDic_.find(sortedKeys_[static_cast<std::size_t>(indexPath.section)]);
  if (at == dataSourceDic_.end() || indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= at->second.size())
    return nullptr;
  return at->second[static_cast<std::size_t>(indexPath.row)];
}

// Collects the selected rows as shared objects, not copies; applyDeletedProblems later removes
// those same objects from the data source.
std::shared_ptr<AQListModel> MyWrongListViewController::getDeleteList() {
  auto list = std::make_shared<ZoneSelfProblemList>();
  auto table = tableView();
  if (!table) return list;
  for (const auto& path : table->indexPathsForSelectedRows()) {
    if (auto problem = getModelWithIndexPath(path)) list->add(problem);
  }
  return list;
}

void MyWrongListViewController::deleteRequest() {
  const auto global = globalData();
  if (!global || !global->reqManager()) return;
  auto list = getDeleteList();
  // The questions are remembered when the request is sent, because the selection may be gone and
  // the row positions different by the time the reply comes.
  std::vector<std::shared_ptr<ZoneSelfProblem>> deleting;
  for (const auto& item : *list) {
    if (auto problem = std::dynamic_pointer_cast<ZoneSelfProblem>(item)) deleting.push_back(problem);
  }
  const std::weak_ptr<ui::Responder> weak = weak_from_this();
  auto listener = TqnWaitingDialogTaskListener::listenerWithController(
      std::static_pointer_cast<ui::ViewController>(shared_from_this()),
      [weak, deleting](const std::shared_ptr<QReqResultContext>&) {
        if (auto self = lockWrong(weak)) self->applyDeletedProblems(deleting);
      });
  global->reqManager()->deleteMyWrongWithList(list, TqnReqManager::kHttp, listener);
}

// Runs after the server's reply and updates the list without fetching it again. With totals 12 and
// 5, deleting two questions of which one is mastered leaves 10 and 4.
void MyWrongListViewController::applyDeletedProblems(const std::vector<std::shared_ptr<ZoneSelfProblem>>& deleted) {
  for (const auto& problem : deleted) {
    addToSums(-1, mastered(*problem) ? -1 : 0);
    dataSource()->removeWithItem(problem);
  }
  tableViewReloadData();
  setHeadViewInfo();
}

void MyWrongListViewController::uploadBtnClick() {
  auto navigation = navigationController();
  if (!navigation) return;
  auto editor = std::make_shared<MyWrongEditViewController>();
  // The filter model is passed in place of a stored question, so the editor can see the subject
  // currently chosen in the list.
  editor->setProblem(requestProblem());
  const std::weak_ptr<ui::Responder> weak = weak_from_this();
  editor->setEditOrUploadWrongSuccess([weak](const std::shared_ptr<ZoneSelfProblem>& added) {
    if (auto self = lockWrong(weak)) self->applyAddedProblem(added);
  });
  navigation->pushViewController(editor, true);
}

// Puts a newly saved question at the front, provided it fits the filter. Its month is then met
// first in grouping, so that section moves to the top. The success text appears even when the
// question is not listed.
void MyWrongListViewController::applyAddedProblem(const std::shared_ptr<ZoneSelfProblem>& added) {
  ProgressHUDExtension::showOnlyText(kAddedText);
  if (!added) return;
  const std::int64_t filter = subjectOf(*requestProblem(), -1);
  // With filter 3, a question saved under subject 5 changes neither rows nor counters, since both
  // describe subject 3 only. A filter of -1 lets any subject through.
  if (filter != -1 && filter != subjectOf(*added, 0)) return;
  dataSource()->insert(0, added);
  addToSums(1, mastered(*added) ? 1 : 0);
  tableViewReloadData();
  setHeadViewInfo();
}

// Applies an edit to the row's existing object. A question whose subject no longer fits the filter
// leaves the list; otherwise it takes over the saved values and moves to the front.
void MyWrongListViewController::applyEditedProblem(const std::shared_ptr<ZoneSelfProblem>& old,
                                                   const std::shared_ptr<ZoneSelfProblem>& saved) {
  ProgressHUDExtension::showOnlyText(kChangedText);
  if (!old || !saved) return;
  const std::int64_t filter = subjectOf(*requestProblem(), -1);
  if (filter != -1 && filter != subjectOf(*saved, 0)) {
    // The old state decides the mastered count, because that is how the question was counted until
    // now; the saved state may differ.
    addToSums(-1, mastered(*old) ? -1 : 0);
    dataSource()->removeWithItem(old);
    tableViewReloadData();
    setHeadViewInfo();
    return;
  }
  // Both states are read before the fields are copied: setLearnType below changes old, and the
  // comparison would then find no difference.
  const bool wasMastered = mastered(*old), isMastered = mastered(*saved);
  if (!wasMastered && isMastered) addToSums(0, 1);
  if (wasMastered && !isMastered) addToSums(0, -1);
  if (saved->hasProblemImg()) old->setProblemImg(saved->getProblemImg());
  if (saved->hasProblemTag()) old->setProblemTag(saved->getProblemTag());
  if (saved->hasLearnType()) old->setLearnType(saved->getLearnType());
  if (saved->hasSubjectId()) old->setSubjectId(saved->getSubjectId());
  // Name and add time are overwritten even when the saved question lacks them, unlike the fields
  // above, which keep their old value. A cleared add time moves the question into the unknown
  // month.
  old->setSubjectName(saved->hasSubjectName() ? std::optional<std::string>(saved->getSubjectName()) : std::nullopt);
  old->setAddTime(saved->hasAddTime() ? std::optional<std::string>(saved->getAddTime()) : std::nullopt);
  // Removing and inserting the same object moves it to the front without a duplicate row.
  dataSource()->removeWithItem(old);
  dataSource()->insert(0, old);
  tableViewReloadData();
  setHeadViewInfo();
  scrollToTop();
}

int MyWrongListViewController::numberOfSectionsInTableView(ui::TableView&) {
  return static_cast<int>(sortedKeys_.size());
}

int MyWrongListViewController::tableViewNumberOfRowsInSection(ui::TableView&, int section) {
  if (section < 0 || static_cast<std::size_t>(section) >= sortedKeys_.size()) return 0;
  const auto at = dataSourceDic_.find(sortedKeys_[static_cast<std::size_t>(section)]);
  return at == dataSourceDic_.end() ? 0 : static_cast<int>(at->second.size());
}

std::shared_ptr<ui::TableViewCell> MyWrongListViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
  auto cell = BaseTableViewCell::dequeueReusableCellWithTableView<MyWrongTableViewCell>(tableView);
  cell->setViewController(std::static_pointer_cast<MyWrongListViewController>(shared_from_this()));
  // The model can be null when the index path lies outside the current groups, so the cell has to
  // accept that.
  cell->setModel(getModelWithIndexPath(indexPath));
  return cell;
}

std::shared_ptr<ui::View> MyWrongListViewController::tableViewViewForHeaderInSection(ui::TableView& tableView,
                                                                                    int section) {
  // Headers are reused between sections. The label is created once with the header and found again
  // by its tag, and its text is set on each call so that a reused header does not show its former
  // month.
  auto header = tableView.dequeueReusableHeaderFooterView(kSectionHeaderIdentifier);
  if (!header) {
    header = std::make_shared<ui::TableViewHeaderFooterView>(kSectionHeaderIdentifier);
    header->contentView()->setBackgroundColor(ui::Color::gray(247.0 / 255));
    auto label = std::make_shared<ui::Label>(ui::Rect{15, 0, 200, 30});
    label->setFont(ui::Font::systemFont(14));
    label->setTextColor(ui::Color::gray(0.4));
    label->setTag(kSectionLabelTag);
    header->contentView()->addSubview(label);
  }
  if (auto label = std::dynamic_pointer_cast<ui::Label>(header->contentView()->viewWithTag(kSectionLabelTag))) {
    label->setText(section >= 0 && static_cast<std::size_t>(section) < sortedKeys_.size()
                       ? sortedKeys_[static_cast<std::size_t>(section)]
                       : std::string());
  }
  return header;
}

// In edit mode a tap only marks the row for deletion, so the selection must remain for
// getDeleteList. Otherwise the row is deselected at once and the editor opens on its question.
void MyWrongListViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                 const ui::IndexPath& indexPath) {
  MyListBaseViewController::tableViewDidSelectRowAtIndexPath(tableView, indexPath);
  if (tableView.isEditing()) return;
  tableView.deselectRow(indexPath, false);
  auto problem = getModelWithIndexPath(indexPath);
  auto navigation = navigationController();
  if (!problem || !navigation) return;
  auto editor = std::make_shared<MyWrongEditViewController>();
  editor->setProblem(problem);
  const std::weak_ptr<ui::Responder> weak = weak_from_this();
  std::weak_ptr<ZoneSelfProblem> weakOld = problem;
  // The completion holds both the list and the old question weakly, and does nothing if either is
  // gone when the save finishes.
  editor->setEditOrUploadWrongSuccess([weak, weakOld](const std::shared_ptr<ZoneSelfProblem>& saved) {
    auto self = lockWrong(weak);
    auto old = weakOld.lock();
    if (self && old) self->applyEditedProblem(old, saved);
  });
  navigation->pushViewController(editor, true);
}

void MyWrongListViewController::tableViewDidDeselectRowAtIndexPath(ui::TableView& tableView,
                                                                   const ui::IndexPath& indexPath) {
  MyListBaseViewController::tableViewDidDeselectRowAtIndexPath(tableView, indexPath);
}
