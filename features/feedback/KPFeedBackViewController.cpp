/*
 * Runs the feedback tab: it loads the public list page by page, opens threads and other screens,
 * and sends new feedback. Both pulls set pageNum_ and then call loadAdviceList, whose answer
 * replaces or extends adviceList_ and reloads the table. Sending goes through the shared checks,
 * and a successful send starts a pause governed by canSend_ and enableSend_. Callbacks hold the
 * screen weakly and do nothing to it once it is gone.
 */
#include "features/feedback/KPFeedBackViewController.h"

#include "app/ScreenRegistry.h"
#include "app/models/ZoneReadingContext.h"
#include "app/views/ProgressHUDExtension.h"
#include "features/feedback/AdviceDetailViewController.h"
#include "features/feedback/FeedbackCell.h"
#include "features/feedback/FeedbackScreens.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Settings.h"
#include "platform/services/Analytics.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"
#include "services/request/TqnReqManager.h"
#include "services/request/TqnVersion.h"
#include "services/request/TqnWaitingDialogTaskListener.h"
#include "services/state/TqnGlobalData.h"

using FeedbackScreens::rgb;

namespace {

// The cast is unchecked, so pass only pointers taken from this class. A screen that is gone gives
// null, which callers must test.
std::shared_ptr<KPFeedBackViewController> lockScreen(const std::weak_ptr<ui::Responder>& weak) {
  return std::static_pointer_cast<KPFeedBackViewController>(weak.lock());
}

// Does nothing when the screen is outside a navigation controller or there is no screen to push.
void push(ui::ViewController& screen, const std::shared_ptr<ui::ViewController>& next) {
  if (auto navigation = screen.navigationController(); navigation && next) navigation->pushViewController(next, true);
}

}  // namespace

// Stops a pending end of the pause from firing after the screen has gone.
KPFeedBackViewController::~KPFeedBackViewController() { enableSend_.cancel(); }

void KPFeedBackViewController::topImageViewTap() {
  if (needLogin()) return;
  push(*this, ScreenRegistry::create(FeedbackScreens::kResearchScreen));
}

void KPFeedBackViewController::viewDidLoad() {
  HomeViewController::viewDidLoad();
  // The state is reset before the table is built, because the table reads adviceList_ through its
  // data source. Loading comes last, when the views that its answer fills exist.
  canSend_ = true;
  pageNum_ = 0;
  adviceList_ = std::make_shared<TqnAdviceList>();
  setupUI();
  loadAdviceList();
}

void KPFeedBackViewController::viewDidLayoutSubviews() { HomeViewController::viewDidLayoutSubviews(); }

void KPFeedBackViewController::setupUI() {
  // The button, banner and refresh closures are kept by views that belong to this screen. A strong
  // pointer in them would form a cycle and keep the screen alive.
  const std::weak_ptr<ui::Responder> weak = weak_from_this();
  initWithRightButtonWithImage(nullptr, std::string(kMyAdviceTitle));
  rightButton()->titleLabel()->setFont(ui::Font::systemFont(15));
  rightButton()->setTitleColor(rgb(51, 51, 51));
  rightButton()->addTarget(
      [weak](ui::Control&) {
        if (auto self = lockScreen(weak)) self->rightButtonDidClicked();
      },
      ui::ControlEvent::TouchUpInside);

  const auto root = view();
  const double width = root->bounds().width();
  const double screenWidth = ui::Screen::bounds().width();
  // Keeps the proportion 320 to 71: a width of 320 gives a height of 71, and 375 gives about 83.
  auto banner = std::make_shared<ui::ImageView>(ui::Rect{0, navigationBarHeight(), width, width * 71 / 320});
  banner->setImage(ui::Image::named("feedback_research_bg"));
  // Taps stay off until loadAdviceList receives the banner's text.
  banner->setUserInteractionEnabled(false);
  auto arrow = std::make_shared<ui::ImageView>(ui::Image::named("feedback_arrow_next"));
  const ui::Size arrowSize = arrow->frame().size;
  const double bannerHeight = banner->frame().height();
  // Sits 9 points from the right edge and is centred vertically in the banner.
  arrow->setFrame({width - 9 - arrowSize.width, (bannerHeight - arrowSize.height) * 0.5, arrowSize.width,
                   arrowSize.height});
  banner->addSubview(arrow);
  const double labelX = screenWidth / 320 * 85;
  // Starts at 85 on a screen 320 wide and scales with the width, about 100 at 375. The label ends
  // 9 points before the arrow.
  auto label = std::make_shared<ui::Label>(ui::Rect{labelX, 0, arrow->frame().x() - labelX - 9, bannerHeight});
  label->setFont(ui::Font::systemFont(15));
  label->setTextColor(ui::Color::white());
  label->setNumberOfLines(0);
  banner->addSubview(label);
  banner->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
    if (auto self = lockScreen(weak)) self->topImageViewTap();
  }));
  root->addSubview(banner);
  topImageView_ = banner;
  topLabel_ = label;

  const double top = banner->frame().maxY();
  auto table = std::make_shared<ui::TableView>(
      ui::Rect{0, top, width, root->bounds().height() - top - 49 - RVX_CommentWidget::commentViewHeight()});
  table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  table->setBackgroundColor(ui::Color::clear());
  table->setDelaysContentTouches(false);
  table->setRowHeight(kRowHeight);
  // The pointer from shared_from_this() has the type of a base class that is unrelated to these
  // interfaces, so the cast has to be a dynamic one.
  table->setDataSource(std::dynamic_pointer_cast<ui::TableViewDataSource>(shared_from_this()));
  table->setDelegate(std::dynamic_pointer_cast<ui::TableViewDelegate>(shared_from_this()));
  table->setRefreshHeader(ui::RefreshHeader::make([weak] {
    if (auto self = lockScreen(weak)) self->loadNewData();
  }));
  table->setRefreshFooter(ui::RefreshFooter::make(ui::RefreshFooterKind::Back, [weak] {
    if (auto self = lockScreen(weak)) self->loadMoreData();
  }));
  root->insertSubviewBelow(table, banner);
  tableView_ = table;

  commentWidget_ = RVX_CommentWidget::commentViewWithPlaceHoder(
      FeedbackScreens::kPlaceholder, 0, false, std::static_pointer_cast<BaseViewController>(shared_from_this()));
  root->addSubview(commentWidget_->commentView());
}

void KPFeedBackViewController::loadAdviceList() {
  const auto global = globalData();
  if (!global || !global->reqManager()) return;
  // Copied because pageNum_ may move while the request is under way. The answer must be judged by
  // the page it was asked for.
  const std::int64_t page = pageNum_;
  auto listener = FeedbackScreens::listenerOf<KPFeedBackViewController>(
      *this, [page](KPFeedBackViewController& self, const std::shared_ptr<QReqResultContext>& result) {
        // The old rows are dropped only when the first page has arrived, so they stay visible
        // during a refresh.
        if (page == 0) self.adviceList_ = std::make_shared<TqnAdviceList>();
        auto list = result->hasArg(0) ? result->getModelArg(0, std::make_shared<TqnAdviceList>()) : nullptr;
        // The banner's text is taken from the first page only. Its arrival also makes the banner
        // tappable.
        if (result->hasArg(2) && page == 0) {
          if (auto text = result->getStringArg(2)) {
            if (auto label = self.topLabel()) label->setText(*text);
            if (auto banner = self.topImageView()) banner->setUserInteractionEnabled(true);
          }
        }
        // An empty later page is asked again next time, so new entries still come.
        if (!list || list->size() == 0) FeedbackScreens::takePageBack(self.pageNum_, page);
        if (list) self.adviceList_->addAll(*list);
        // The list was changed above, so the table must reload in the same callback to keep its
        // row count in step with adviceList_.
        if (auto table = self.tableView()) table->reloadData();
      });
  // If page 3 fails, the counter returns to 2 and the next pull asks for 3 again. If a refresh has
  // set it to 0 meanwhile, it is left alone.
  FeedbackScreens::takePageBackOnFailure(*listener, *this, &KPFeedBackViewController::pageNum_, page);
  global->reqManager()->getAdviceListByScrollWithName(TqnReqManager::kHttp, FeedbackScreens::kPageSize, page,
                                                      listener);
}

void KPFeedBackViewController::rightButtonDidClicked() {
  if (needLogin()) return;
  push(*this, ScreenRegistry::create(FeedbackScreens::kMyAdviceScreen));
}

void KPFeedBackViewController::loadNewData() {
  auto table = tableView();
  // The pull indicator is ended at once and does not wait for the answer; the request's listener
  // shows a waiting dialog instead.
  if (table && table->refreshHeader()) table->refreshHeader()->endRefreshing();
  // Page 0 is what makes the answer replace the list rather than extend it.
  pageNum_ = 0;
  loadAdviceList();
}

void KPFeedBackViewController::loadMoreData() {
  auto table = tableView();
  if (table && table->refreshFooter()) table->refreshFooter()->endRefreshing();
  // Must come before the load, which reads the counter: after the first page it asks for page 1.
  ++pageNum_;
  loadAdviceList();
}

void KPFeedBackViewController::commentWidgetCommentWithText(const std::string& text) {
  // From here on the trimmed text is used, not the raw input.
  const auto advice = FeedbackScreens::textToSend(*this, canSend_, text);
  if (!advice) return;
  const auto global = globalData();
  if (!global || !global->reqManager()) return;
  auto record = std::make_shared<TqnAdvice>();
  record->setAdvice(*advice);
  record->setUid(FeedbackScreens::senderId());
  record->setAdviceType(3);
  record->setVersionType(3);
  record->setVersionCode(tqnversion::code(fnd::Bundle(fnd::Settings::shared()).shortVersion()));
  const std::weak_ptr<ui::Responder> weak = weak_from_this();
  auto listener = TqnWaitingDialogTaskListener::listenerWithController(
      std::static_pointer_cast<ui::ViewController>(shared_from_this()),
      [weak](const std::shared_ptr<QReqResultContext>&) {
        // Counted before the screen is looked up, so the event is recorded even when the user has
        // already left.
        svc::AnalyticsClient::shared()->event("3feedback_upload");
        auto self = lockScreen(weak);
        if (!self) return;
        // Empties the bar and starts the 60 second timer, which calls onEnableSend.
        FeedbackScreens::restAfterSending(*self->commentWidget_, self->enableSend_, [weak] {
          if (auto alive = lockScreen(weak)) alive->onEnableSend();
        });
        ProgressHUDExtension::showOnlyText(kSentText);
        // The pause begins only here, after the answer, so a refused text costs the user no wait.
        self->canSend_ = false;
      });
  global->reqManager()->applyAdviceWithName(TqnReqManager::kHttp, record, listener);
}

int KPFeedBackViewController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
  // The table asks for cells by this count, which is why the cell method below reads the list
  // without a range check.
  return adviceList_ ? static_cast<int>(adviceList_->size()) : 0;
}

std::shared_ptr<ui::TableViewCell> KPFeedBackViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
  auto cell = BaseTableViewCell::dequeueReusableCellWithTableView<FeedbackCell>(tableView);
  cell->setModel(adviceList_->getAs<TqnAdvice>(static_cast<std::size_t>(indexPath.row)));
  return cell;
}

void KPFeedBackViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                const ui::IndexPath& indexPath) {
  // Done before the range check, so the highlight goes away even when no thread is opened.
  tableView.deselectRow(indexPath, true);
  const auto row = static_cast<std::size_t>(indexPath.row);
  if (!adviceList_ || row >= adviceList_->size()) return;
  auto thread = std::make_shared<AdviceDetailViewController>();
  // The entry is handed over before the push, so the thread already has it when its view loads.
  thread->setAdvice(adviceList_->getAs<TqnAdvice>(row));
  push(*this, thread);
}
