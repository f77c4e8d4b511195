/*
 * Fetches a questionnaire, lets the user answer it in table cells and sends the answers back one
 * question at a time. A reply goes to setDataSource, which chooses between answering and results
 * mode from the first question; the table callbacks then read that mode and the list. The commit
 * button passes through the login and completeness checks to commitQuestion, whose success
 * callback starts the next question and finally showResults. Callbacks hold the screen weakly, and
 * a login notification fetches the list again. Change cellType_ before reloading the table, since
 * cells and heights depend on it.
 */
#include "features/research/ResearchViewController.h"

#include "app/TqnNotifications.h"
#include "app/base/WaitingListener.h"
#include "app/models/ZoneReadingContext.h"
#include "app/utils/Rgb.h"
#include "app/views/ProgressHUDExtension.h"
#include "services/request/TqnReqManager.h"
#include "services/request/TqnWaitingDialogTaskListener.h"
#include "services/state/TqnGlobalData.h"

namespace {

// Gives null once the screen is gone, so callers test the result. The static cast is unchecked:
// pass only weak pointers taken from a ResearchViewController.
std::shared_ptr<ResearchViewController> lockScreen(const std::weak_ptr<ui::Responder>& weak) {
  return std::static_pointer_cast<ResearchViewController>(weak.lock());
}

// A missing id, an empty one and "0" all count as unanswered; "3" counts as answered. Both the
// choice of mode and the check before submitting rest on this.
bool answered(const TqnQuestionNaire& question) {
  const std::string answer = question.hasAnswerId() ? question.getAnswerId() : std::string();
  return !answer.empty() && answer != "0";
}

// The stored user id, -1 when nobody is logged in.
std::int64_t userIdOrMinus1() { return BaseViewController::hasStoredUser() ? TqnStoredUser::userId() : -1; }

// Wraps one answer in a list, because the request takes a list even for a single record. The fetch
// uses it too, with -1 in place of a real question and answer.
std::shared_ptr<TqnQuestionNaireUserList> recordList(std::int64_t questionId, const std::string& answer) {
  auto record = std::make_shared<TqnQuestionNaireUser>();
  record->setUserId(userIdOrMinus1());
  record->setQuestionId(questionId);
  record->setAnswerId(answer);
  auto list = std::make_shared<TqnQuestionNaireUserList>();
  list->add(record);
  return list;
}

}  // namespace

void ResearchViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  cellType_ = ResearchTableViewCell::kModeAnswering;
  setupUI();
  // Asked after setupUI, so that the table and the footer exist when the reply reaches
  // setDataSource.
  questionNaireListRequest();
  // The handler keeps a weak pointer, so the notification center does not hold the screen alive.
  const std::weak_ptr<ui::Responder> weak = weak_from_this();
  auto& center = fnd::NotificationCenter::defaultCenter();
  loginObserver_ = fnd::ObserverRegistration(
      center, center.addObserver(tqnnote::kLoginStatusOrUserInfoChanged, [weak](const fnd::Notification& note) {
        if (auto self = lockScreen(weak)) self->loginNotification(note);
      }));
}

void ResearchViewController::viewWillAppear(bool animated) { BaseViewController::viewWillAppear(animated); }

void ResearchViewController::setupUI() {
  setTitle(kTitle);
  const double top = navigationBarHeight();
  const ui::Rect bounds = view()->bounds();
  auto table = std::make_shared<ui::TableView>(ui::Rect{0, top, bounds.width(), bounds.height() - top});
  table->setDataSource(std::dynamic_pointer_cast<ui::TableViewDataSource>(shared_from_this()));
  table->setDelegate(std::dynamic_pointer_cast<ui::TableViewDelegate>(shared_from_this()));
  table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  footer_ = createTableFooterView();
  table->setTableFooterView(footer_);
  // Placed below the navigation image, so the bar stays on top of the table.
  view()->insertSubviewBelow(table, navImageView());
  tableView_ = table;
  // The button stays out of sight until a list with questions arrives, since setDataSource returns
  // early for an empty one.
  setFooterHidden(true);
}

std::shared_ptr<ui::View> ResearchViewController::createTableFooterView() {
  const double width = view()->bounds().width();
  auto footer = std::make_shared<ui::View>(ui::Rect{0, 0, width, kFooterHeight});
  auto button = std::make_shared<ui::Button>(ui::Rect{15, 28, width - 30, 40});
  button->setTitle(std::string(kCommitTitle));
  button->titleLabel()->setFont(ui::Font::systemFont(15));
  button->setTitleColor(ui::Color::white());
  button->setBackgroundColor(rgb(238, 69, 69));
  button->setCornerRadius(5);
  button->setClipsToBounds(true);
  const std::weak_ptr<ui::Responder> weak = weak_from_this();
  button->addTarget(
      [weak](ui::Control&) {
        if (auto self = lockScreen(weak)) self->commitBtnClick();
      },
      ui::ControlEvent::TouchUpInside);
  footer->addSubview(button);
  commitButton_ = button;
  return footer;
}

void ResearchViewController::setFooterHidden(bool hidden) {
  if (footer_) footer_->setHidden(hidden);
}

void ResearchViewController::loginNotification(const fnd::Notification&) {
  // Only a login fetches again, because the list is asked for by user id; after a logout the
  // questions on screen stay as they are.
  if (hasStoredUser()) questionNaireListRequest();
}

void ResearchViewController::questionNaireListRequest() {
  const auto global = globalData();
  if (!global || !global->reqManager()) return;
  auto listener = waitingListenerOf(*this, [](const std::shared_ptr<ResearchViewController>& self,
                                              const std::shared_ptr<QReqResultContext>& result) {
    // A reply without argument 0 becomes an empty list below, so the table is still reloaded and
    // shows no rows.
    auto list =
        result->hasArg(0) ? result->getModelArg(0, std::make_shared<TqnQuestionNaireList>()) : nullptr;
    if (self) self->setDataSource(list ? list : std::make_shared<TqnQuestionNaireList>());
  });
  // The same request serves fetching and submitting. Question -1 with answer "-1" carries no real
  // answer, only the user id, which is itself -1 when nobody is logged in.
  global->reqManager()->getQuestionNaireListWithName(TqnReqManager::kHttp, recordList(-1, "-1"), listener);
}

void ResearchViewController::setDataSource(std::shared_ptr<TqnQuestionNaireList> list) {
  dataSource_ = std::move(list);
  auto table = tableView();
  // An empty list leaves the mode and the footer as they were and only refreshes the rows.
  if (!dataSource_ || dataSource_->size() == 0) {
    if (table) table->reloadData();
    return;
  }
  // The first question decides for the whole list. With a logged-in user, a first answer of "2"
  // gives results mode and hides the button; "0" gives answering mode and shows it.
  const auto first = dataSource_->item(0);
  const bool firstAnswered = first && answered(*first);
  cellType_ = firstAnswered ? ResearchTableViewCell::kModeResults : ResearchTableViewCell::kModeAnswering;
  const bool hideCommit = firstAnswered && hasStoredUser();
  setFooterHidden(hideCommit);
  if (!table) return;
  table->reloadData();
  // A short questionnaire: the button sits at the bottom of the screen.
  if (!hideCommit && footer_) {
    // The reload alone need not have placed the footer yet; the layout pass makes its frame
    // current before it is measured.
    table->layoutIfNeeded();
    // The footer's lower edge in the root view's coordinates. With the table at y 64, the footer
    // ending at 395 in the table and no scrolling, it is 64 + 395 - 0 = 459; on a view 568 high
    // that is short, so the footer moves to y 568 - 95 = 473.
    const double bottom = table->View::frame().y() + footer_->frame().maxY() - table->contentOffset().y;
    // The superview test lets the move happen only while the footer is still in the table; once it
    // sits in the root view its frame is no longer in table coordinates.
    if (footer_->superview().get() == table.get() && bottom < view()->bounds().height()) {
      footer_->removeFromSuperview();
      table->setTableFooterView(nullptr);
      footer_->setFrame({0, view()->bounds().height() - footer_->frame().height(), footer_->frame().width(),
                         footer_->frame().height()});
      view()->addSubview(footer_);
    }
  }
}

void ResearchViewController::commitBtnClick() {
  // needLogin() answering true ends the tap before any answer is checked or sent.
  if (needLogin()) return;
  // The first unanswered or null question stops the submission with a message. An empty list
  // passes the loop and is left to commitNaireRequest.
  for (std::size_t i = 0; dataSource_ && i < dataSource_->size(); ++i) {
    const auto question = dataSource_->item(i);
    if (!question || !answered(*question)) {
      ProgressHUDExtension::showOnlyText(kUnfinishedText);
      return;
    }
  }
  commitNaireRequest();
}

void ResearchViewController::commitNaireRequest() {
  if (dataSource_ && dataSource_->size() > 0) {
    commitQuestion(0);
    return;
  }
  // No questions: the request goes with the empty list of answers all the same.
  const auto global = globalData();
  if (!global || !global->reqManager()) return;
  auto listener = waitingListenerOf(*this, [](const std::shared_ptr<ResearchViewController>& self,
                                              const std::shared_ptr<QReqResultContext>&) {
    if (self) self->showResults();
  });
  global->reqManager()->getQuestionNaireListWithName(TqnReqManager::kHttp, std::make_shared<TqnQuestionNaireUserList>(),
                                                     listener);
}

void ResearchViewController::commitQuestion(std::size_t index) {
  const auto global = globalData();
  if (!global || !global->reqManager() || !dataSource_ || index >= dataSource_->size()) return;
  const auto question = dataSource_->item(index);
  if (!question) return;
  // The count is fixed when the request is sent. With 3 questions, the success of index 0 starts 1
  // and that of 1 starts 2; then 2 + 1 is not below 3 and the results are shown.
  const std::size_t count = dataSource_->size();
  // One record a request, in question order; a failure stops the rest and
  // the listener tells why, the screen staying in answering mode.
  auto listener = waitingListenerOf(*this, [index, count](const std::shared_ptr<ResearchViewController>& self,
                                                          const std::shared_ptr<QReqResultContext>&) {
    if (!self) return;
    if (index + 1 < count) {
      self->commitQuestion(index + 1);
    } else {
      self->showResults();
    }
  });
  global->reqManager()->getQuestionNaireListWithName(
      TqnReqManager::kHttp, recordList(question->hasId() ? question->getId() : 0, question->getAnswerId()), listener);
}

// Switches the loaded list to results without asking the server again. The mode is set before the
// reload because the cell and height callbacks read it, and the scroll to the top comes last so
// that it applies to the reloaded rows.
void ResearchViewController::showResults() {
  cellType_ = ResearchTableViewCell::kModeResults;
  setFooterHidden(true);
  if (auto table = tableView()) {
    table->reloadData();
    table->setContentOffset(table->minimumContentOffset());
  }
}

int ResearchViewController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
  return dataSource_ ? static_cast<int>(dataSource_->size()) : 0;
}

std::shared_ptr<ui::TableViewCell> ResearchViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
  auto cell = BaseTableViewCell::dequeueReusableCellWithTableView<ResearchTableViewCell>(tableView);
  cell->setCellType(cellType_);
  cell->setIndexPath(indexPath);
  cell->setModel(dataSource_ ? dataSource_->item(static_cast<std::size_t>(indexPath.row)) : nullptr);
  return cell;
}

std::optional<double> ResearchViewController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                             const ui::IndexPath& indexPath) {
  const auto question = dataSource_ ? dataSource_->item(static_cast<std::size_t>(indexPath.row)) : nullptr;
  // With no question to measure, the estimate for the mode is returned and nothing is cached.
  if (!question) return ResearchTableViewCell::cellEstimatedHeightWithCellType(cellType_);
  auto& cache =
      cellType_ == ResearchTableViewCell::kModeAnswering ? normalCellHeightCache_ : numberCellHeightCache_;
  const std::string key = std::to_string(question->hasId() ? question->getId() : 0);
  // A reference into the map, so the height measured on the next line is stored as well as
  // returned. For id 12 the first call creates "12" with 0 and measures it; later calls in the
  // same mode return the stored value.
  auto& height = cache[key];
  if (height == 0) height = ResearchTableViewCell::cellHeightWithModel(*question, cellType_, &indexPath);
  return height;
}
