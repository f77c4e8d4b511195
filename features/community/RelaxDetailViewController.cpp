/*
 * Shows one article, either as a dark picture browser or as a comment table whose header stacks
 * the web page, the share strip, the related articles and an advert. viewDidLoad() builds the
 * views and then sends the requests. The finished page, the detail reply and the advert may come
 * in any order, and each of them leads to updateFrame(), which stacks the header again from what
 * is there. The article, the comment lists and the total are shared objects that a pushed comment
 * screen works on too. Callbacks hold the screen weakly and do nothing once it is gone.
 */
#include "features/community/RelaxDetailViewController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/ScreenRegistry.h"
#include "app/TqnNotifications.h"
#include "app/utils/ImageViewExtension.h"
#include "app/utils/Rgb.h"
#include "app/utils/ViewExtension.h"
#include "app/rows/AdvertView.h"
#include "app/rows/RelaxArticleBaseAdvert.h"
#include "features/community/ArticleScreens.h"
#include "features/community/RelaxArticleFields.h"
#include "features/community/RelaxCommentFrameModel.h"
#include "features/community/RelaxDetailGenerater.h"
#include "app/rows/RelaxBaseCell.h"
#include "app/rows/RelaxLayout.h"
#include "platform/services/Analytics.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"
#include "services/request/TqnReqManager.h"
#include "services/request/TqnTaskListener.h"
#include "services/request/TqnWaitingDialogTaskListener.h"
#include "services/state/TqnGlobalData.h"

namespace {

// The related list uses this both for its own height and for each row. The two must agree, since
// that table does not scroll and would cut off its last rows. No layout counts as height 0.
double rowHeight(const std::shared_ptr<RelaxArticleBase>& article) {
  auto layout = RelaxArticleBaseAdvert::relaxLayout(article);
  return layout ? layout->cellHeight() : 0;
}

// The cast is unchecked, so pass only a weak pointer taken from a RelaxDetailViewController. Gives
// null once the screen is gone.
std::shared_ptr<RelaxDetailViewController> lockDetail(const std::weak_ptr<ui::Responder>& weak) {
  return std::static_pointer_cast<RelaxDetailViewController>(weak.lock());
}

// Fills the list the screens share, keeping the object.
void refill(const std::shared_ptr<RelaxCommentList>& list, const std::shared_ptr<RelaxCommentList>& from) {
  // Clearing comes first, so `from` must be another object than `list`. A null `from` leaves the
  // list empty.
  list->removeAll();
  if (from) list->addAll(*from);
}

}  // namespace

// The related articles.

std::shared_ptr<RelaxRecommendView> RelaxRecommendView::viewWithFrame(const ui::Rect& frame) {
  auto view = std::make_shared<RelaxRecommendView>(frame);
  // build() calls shared_from_this(), which works only once a shared_ptr owns the object, so it
  // cannot run in the constructor.
  view->build();
  return view;
}

// The detail screen creates this view with height 0; clipping then hides the title bar until there
// are articles to show.
RelaxRecommendView::RelaxRecommendView(const ui::Rect& frame) : ui::View(frame) { setClipsToBounds(true); }

void RelaxRecommendView::build() {
  const double width = ui::Screen::bounds().width();
  auto bar = std::make_shared<ui::View>(ui::Rect{0, 0, width, kTitleHeight});
  bar->setBackgroundColor(rgb(247, 247, 247));
  auto marker = std::make_shared<ui::View>(ui::Rect{0, 0, 3, kTitleHeight});
  marker->setBackgroundColor(rgb(238, 69, 69));
  bar->addSubview(marker);
  auto label = std::make_shared<ui::Label>(ui::Rect{15, 0, width - 100, kTitleHeight});
  label->setFont(ui::Font::systemFont(14));
  label->setTextColor(rgb(95, 95, 95));
  label->setText(kTitle);
  bar->addSubview(label);
  addSubview(bar);
  // With the initial height of 0 the subtraction would be negative, hence the floor at 0.
  tableView_ = std::make_shared<ui::TableView>(
      ui::Rect{0, kTitleHeight, frame().width(), std::max(0.0, frame().height() - kTitleHeight)});
  tableView_->setBackgroundColor(ui::Color::clear());
  // The empty footer keeps the table from drawing separators for rows that do not exist.
  tableView_->setTableFooterView(std::make_shared<ui::View>());
  // The comment table around this view does the scrolling; this one is made as tall as its rows
  // instead.
  tableView_->setScrollEnabled(false);
  auto self = std::static_pointer_cast<RelaxRecommendView>(shared_from_this());
  tableView_->setDataSource(self);
  tableView_->setDelegate(self);
  addSubview(tableView_);
}

void RelaxRecommendView::setDataSource(std::shared_ptr<RelaxArticleBaseList> list) {
  dataSource_ = std::move(list);
  // Two rows of 80 and 100 give a view of kTitleHeight + 180 and a table of 180; a null list
  // leaves just the title bar. Only this view's own size changes, so the caller has to restack the
  // header with updateFrame() afterwards.
  double height = kTitleHeight;
  if (dataSource_) {
    for (const auto& item : *dataSource_) height += rowHeight(std::dynamic_pointer_cast<RelaxArticleBase>(item));
  }
  const ui::Rect f = frame();
  setFrame({f.x(), f.y(), f.width(), height});
  tableView_->setFrame({0, kTitleHeight, ui::Screen::bounds().width(), height - kTitleHeight});
  tableView_->reloadData();
}

std::shared_ptr<RelaxArticleBase> RelaxRecommendView::articleAt(int row) const {
  // The negative test comes before the cast, which would turn -1 into a huge index.
  if (!dataSource_ || row < 0 || static_cast<std::size_t>(row) >= dataSource_->size()) return nullptr;
  return dataSource_->getAs<RelaxArticleBase>(static_cast<std::size_t>(row));
}

int RelaxRecommendView::tableViewNumberOfRowsInSection(ui::TableView&, int) {
  return dataSource_ ? static_cast<int>(dataSource_->size()) : 0;
}

std::shared_ptr<ui::TableViewCell> RelaxRecommendView::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                                     const ui::IndexPath& indexPath) {
  auto article = articleAt(indexPath.row);
  // The name serves as both class name and reuse identifier, so a dequeued cell has the class its
  // article needs. A row without an article falls back on the first cell kind.
  const std::string name = article ? RelaxBaseCell::cellIdentifierForRow(*article) : RelaxBaseCell::kFirstCell;
  auto cell = std::dynamic_pointer_cast<RelaxBaseCell>(tableView.dequeueReusableCell(name));
  if (!cell) {
    cell = RelaxBaseCell::cellWithClassName(name, ui::TableViewCellStyle::Default, name);
    if (cell) cell->contentView()->setBackgroundColor(ui::Color::white());
  }
  // The table must get a cell for each row, so an unknown class name yields a plain empty one.
  if (!cell) return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, name);
  cell->setModel(article);
  return cell;
}

std::optional<double> RelaxRecommendView::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                          const ui::IndexPath& indexPath) {
  return rowHeight(articleAt(indexPath.row));
}

void RelaxRecommendView::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  tableView.deselectRow(indexPath, true);
  auto article = articleAt(indexPath.row);
  if (!article) return;
  svc::AnalyticsClient::shared()->event("3relax_details");
  svc::AnalyticsClient::shared()->event("3relax_details_recommend");
  auto holder = ViewExtension::viewController(*this);
  auto navigation = holder ? holder->navigationController() : nullptr;
  auto detail = ScreenRegistry::create(ArticleScreens::kDetailScreen);
  // The model has to be set before the push, because a detail screen chooses its picture or text
  // layout from it in viewDidLoad().
  if (auto screen = std::dynamic_pointer_cast<RelaxDetailScreen>(detail)) screen->setModel(article);
  if (navigation && detail) navigation->pushViewController(detail, true);
}

// The detail.

bool RelaxDetailViewController::isPictureArticle() const {
  // A missing model counts as a text article. The answer is worked out at each call while the
  // views are built once, so the article's type must not change after viewDidLoad().
  return model() && RelaxArticleFields::type(*model()) != 0;
}

void RelaxDetailViewController::viewDidLoad() {
  RelaxCommentBaseViewController::viewDidLoad();
  setTitle(kTitle);
  ensureHotList();
  ensureCommentList();
  if (isPictureArticle()) {
    view()->setBackgroundColor(ui::Color::black());
    if (const auto& bar = navImageView()) bar->setBackgroundColor(ui::Color::black());
    if (const auto& line = linLabel()) line->setHidden(true);
    if (const auto& label = titleLabel()) label->setHidden(true);
    if (const auto& left = leftButton()) left->setImage(ui::Image::named("navigation_back_white"));
    if (const auto& right = rightButton()) right->setImage(ui::Image::named("navigation_share_white"));
    setupImageDetailView();
  } else {
    // The order matters: setupTableViewHeader() returns early without a table, and setDetail()
    // does nothing without the web view that the header setup creates.
    setupTableView();
    setupTableViewHeader();
    setDetail();
  }
  setupCommentViewWithType(isPictureArticle() ? RelaxCommentView::kDark : RelaxCommentView::kLight);
  // Sent after the bar and the table exist, since the reply fills both. False means the first page
  // of comments is taken from it as well.
  detailAndHotCommentListRequest(false);
  if (isPictureArticle()) {
    // The observer block holds the screen weakly, so the notification center does not keep it
    // alive.
    const std::weak_ptr<ui::Responder> weak = weak_from_this();
    auto& center = fnd::NotificationCenter::defaultCenter();
    showObserver_ = fnd::ObserverRegistration(
        center, center.addObserver(tqnnote::kRelaxShowOrHiddenCommentView, [weak](const fnd::Notification& note) {
          if (auto screen = lockDetail(weak)) screen->showOrHiddenCommentView(note);
        }));
  }
  requestStatistcsDetail();
}

void RelaxDetailViewController::viewWillAppear(bool animated) {
  RelaxCommentBaseViewController::viewWillAppear(animated);
  if (isPictureArticle()) {
    // The comment screen pushed from here works on the same article object; showing it again on
    // return brings in counts and praise changed there.
    if (auto bar = commentView()) bar->setModel(model());
  }
}

ui::StatusBarStyle RelaxDetailViewController::tqn_preferredStatusBarStyle() const {
  return isPictureArticle() ? ui::StatusBarStyle::LightContent : ui::StatusBarStyle::Default;
}

void RelaxDetailViewController::setupImageDetailView() {
  const double top = navigationBarHeight();
  const auto size = view()->bounds().size;
  // The browser fills the space between the navigation bar and the comment bar: with a view 667
  // high and a top of 64 it is 667 - 64 - 49 = 554 high.
  auto browser = RelaxImageBrowser::browserWithFrame(
      {0, top, size.width, size.height - top - RelaxCommentView::commentViewHeight()});
  if (model() && model()->hasTuglie()) browser->setList(model()->getTuglie());
  view()->addSubview(browser);
  imageBrowser_ = browser;
}

void RelaxDetailViewController::showOrHiddenCommentView(const fnd::Notification& notification) {
  const bool* value = notification.value<bool>("ShowOrHidden");
  // A notification without the value shows the bars.
  const bool hide = value && *value;
  auto bar = commentView();
  auto nav = navImageView();
  // The block borrows its locals by reference, so it must run before this method returns. Capture
  // by value if it is ever deferred.
  ui::animate(0.2, [&] {
    if (bar) bar->setAlpha(hide ? 0 : 1);
    if (nav) nav->setAlpha(hide ? 0 : 1);
  });
  ui::Application::shared().setStatusBarHidden(hide, ui::StatusBarAnimation::Slide);
}

void RelaxDetailViewController::setupTableViewHeader() {
  auto table = tableView();
  if (!table) return;
  headerView_ = std::make_shared<ui::View>(table->bounds());
  headerView_->setBackgroundColor(ui::Color::white());
  // The header first lies at the very back, under the table, so that the page can load and be
  // measured inside the view tree. updateFrame() later makes it the table's header.
  view()->insertSubview(headerView_, 0);
  webView_ = std::make_shared<ui::WebView>(ui::Rect{0, 0, view()->bounds().width(), 1});
  webView_->setBackgroundColor(ui::Color::white());
  webView_->setScrollEnabled(false);
  // Pairs with RelaxDetailGenerater, which renames "src" to "url" in picture tags. Change both
  // together or no picture of the article is found.
  webView_->setImageSourceAttribute("url");
  // The article's pictures lie on the image server, which serves signed addresses only.
  webView_->setPictureFetcher([](const std::string& url, std::function<void(ui::ImagePtr)> completion) {
    // A failed download completes with a null picture. The function returned below lets the web
    // view cancel the download.
    auto ticket = ImageViewExtension::tqn_downloadImageWithUrl(
        url, 0, {}, [completion = std::move(completion)](const net::ImageDownloadResult& result) {
          completion(result.image ? ui::Image::fromBitmap(result.image) : nullptr);
        });
    return std::function<void()>([ticket] { ticket->cancel(); });
  });
  // Set before viewDidLoad() calls setDetail(), so the end of the first load is not missed.
  webView_->setDelegate(std::dynamic_pointer_cast<ui::WebViewDelegate>(shared_from_this()));
  headerView_->addSubview(webView_);
  // The share strip comes first because setupRecommendView() places its view at the strip's lower
  // edge.
  setupShareView();
  setupRecommendView();
  // Until the page is measured a white area hides the comments.
  auto placeholder = std::make_shared<ui::View>(table->View::frame());
  placeholder->setBackgroundColor(ui::Color::white());
  table->setTableHeaderView(placeholder);
}

void RelaxDetailViewController::setupShareView() {
  const double width = view()->bounds().width();
  const double pixel = ui::Screen::pixel();
  auto strip = std::make_shared<ui::View>(ui::Rect{0, 0, width, kShareHeight});
  auto label = std::make_shared<ui::Label>();
  label->setFont(ui::Font::systemFont(14));
  label->setTextColor(rgb(188, 188, 188));
  label->setText(kShareTitle);
  label->sizeToFit();
  label->setFrame({(width - label->frame().width()) / 2, 0, label->frame().width(), label->frame().height()});
  strip->addSubview(label);
  // Each line keeps 10 from the screen edge and 13 from the label. At width 375 with a label 71
  // wide, the label starts at 152, the lines are 129 long, and they run from 10 to 139 and from
  // 236 to 365.
  const double lineWidth = label->frame().x() - 10 - 13;
  const double lineY = label->frame().height() / 2;
  for (const double x : {10.0, width - 10 - lineWidth}) {
    auto line = std::make_shared<ui::View>(ui::Rect{x, lineY, lineWidth, pixel});
    line->setBackgroundColor(rgb(215, 215, 215));
    strip->addSubview(line);
  }
  // The position in this array decides the button's tag, 200 to 204, and the tag is what
  // shareRelaxDetailWithType() receives. Reordering the pictures would make the buttons share to
  // other targets.
  const char* images[] = {"relax_share_qqzone", "relax_share_qq", "relax_share_sina", "relax_share_timeline",
                          "relax_share_wechat"};
  // Five buttons of 45 leave six equal gaps: at width 375 the gap is 25 and the buttons start at
  // 25, 95, 165, 235 and 305.
  const double gap = (width - 5 * 45) / 6;
  const std::weak_ptr<ui::Responder> weak = weak_from_this();
  for (int i = 0; i < 5; ++i) {
    auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    button->setFrame({gap + (gap + 45) * i, 31, 45, 45});
    button->setBackgroundImage(ui::Image::named(images[i]));
    button->setTag(200 + i);
    button->addTarget(
        [weak](ui::Control& sender) {
          if (auto screen = lockDetail(weak)) screen->headerShareBtnClick(sender.tag());
        },
        ui::ControlEvent::TouchUpInside);
    strip->addSubview(button);
  }
  auto bottom = std::make_shared<ui::View>(ui::Rect{10, kShareHeight - pixel, ui::Screen::bounds().width() - 10, pixel});
  bottom->setBackgroundColor(rgb(215, 215, 215));
  strip->addSubview(bottom);
  headerView_->addSubview(strip);
  shareView_ = strip;
}

void RelaxDetailViewController::headerShareBtnClick(int tag) { shareRelaxDetailWithType(tag); }

void RelaxDetailViewController::setupRecommendView() {
  auto share = shareView();
  // Height 0 also marks the list as not yet filled; the detail reply tests for it.
  auto related = RelaxRecommendView::viewWithFrame({0, share ? share->frame().maxY() : 0, ui::Screen::bounds().width(), 0});
  headerView_->addSubview(related);
  recommendView_ = related;
}

void RelaxDetailViewController::setDetail() {
  if (!webView_ || !model() || !model()->hasMixedRelaxText()) return;
  webView_->loadHtmlString(
      RelaxDetailGenerater::relaxHtmlWithMixedRelaxText(model()->getMixedRelaxText(), model()->getTitle()));
}

bool RelaxDetailViewController::webViewShouldStartLoad(ui::WebView&, const std::string& url,
                                                       ui::WebNavigationType type) {
  // This address is a signal from the page, not a place to go: it triggers a new measurement, and
  // the load is refused so that the article stays on screen.
  if (url.find("heightChanged") != std::string::npos) {
    updateFrame(true);
    return false;
  }
  // Links of an article are followed on the web only.
  if (type == ui::WebNavigationType::LinkClicked) return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
  return true;
}

void RelaxDetailViewController::webViewDidFinishLoad(ui::WebView& webView) {
  // The page template announces its height once it has loaded; the web view
  // runs no script, so the finished load is that announcement. Without it a
  // page with no picture to load would stay unmeasured behind the white
  // placeholder, or at the zero height of a detail reply that came first.
  webViewShouldStartLoad(webView, ui::WebView::kHeightChangedUrl, ui::WebNavigationType::Other);
  // One advert per screen, after the article's first page.
  if (advertAsked_) return;
  // Set before the request goes out, so pages opened later through links do not ask again, and
  // neither does a failed request.
  advertAsked_ = true;
  requestAdvert();
}

void RelaxDetailViewController::updateFrame(bool onlyIfChanged) {
  auto table = tableView();
  auto share = shareView();
  auto related = recommendView();
  // Every part of the stack must exist. A picture article has no web view or header and leaves
  // here.
  if (!table || !webView_ || !headerView_ || !share || !related) return;
  const std::string answer = webView_->evaluateJavaScript("getHeight();");
  // std::stof throws on an empty string, so an empty answer counts as height 0.
  const float height = answer.empty() ? 0.0f : std::stof(answer);
  auto advert = advertView();
  // The sum kept in the header's tag covers page, share strip and advert but not the related
  // articles. A caller that has changed the related list must therefore pass false, or the test
  // below could skip the restack.
  const double total = std::floor(static_cast<double>(height) + kShareHeight + (advert ? advert->frame().height() : 0));
  if (onlyIfChanged && headerView_->tag() == static_cast<int>(total)) return;
  headerView_->setTag(static_cast<int>(total));
  double webHeight = static_cast<double>(height);
  // Where the page's answer and the web view's content height differ, the latter sets the frame.
  if (webHeight != webView_->contentSize().height) webHeight = webView_->contentSize().height;
  const ui::Rect w = webView_->frame();
  webView_->setFrame({w.x(), w.y(), w.width(), webHeight});
  // From here each part starts at the lower edge of the one before: page, share strip, related
  // articles, advert. A page 800 high puts the strip at 800 and the related articles at 800 +
  // kShareHeight.
  share->setFrame({0, webView_->frame().maxY(), share->frame().width(), share->frame().height()});
  related->setFrame({0, share->frame().maxY(), related->frame().width(), related->frame().height()});
  double bottom = related->frame().maxY();
  if (advert) {
    advert->setFrame({0, bottom, advert->frame().width(), advert->frame().height()});
    bottom = advert->frame().maxY();
  }
  const ui::Rect h = headerView_->frame();
  headerView_->setFrame({h.x(), 0, h.width(), bottom});
  // Assigned again after each change so that the table takes up the new height and moves the
  // comments. The first time this also replaces the white placeholder.
  table->setTableHeaderView(headerView_);
  ++restacks_;
}

void RelaxDetailViewController::requestAdvert() {
  // Kept as a member because the manager is needed again when the advert comes into view and when
  // it is tapped.
  advertManager_ = AdvertManager::make();
  const std::weak_ptr<ui::Responder> weak = weak_from_this();
  advertManager_->loadAdvert(
      kAdvertPosition, 0,
      [weak](AdvertManager::AdvertRows rows) {
        auto screen = lockDetail(weak);
        // Only the first row is used. With no rows, or on failure, the header simply has no
        // advert.
        if (screen && !rows.empty()) screen->setupAdvertView(rows.front());
      },
      [] {});
}

void RelaxDetailViewController::setupAdvertView(const std::shared_ptr<RelaxArticleBase>& advert) {
  // Keeps the first advert if another arrives, and ignores one when there is no header to hold it.
  if (!headerView_ || !advert || advertView()) return;
  advertModel_ = advert;
  const double width = ui::Screen::bounds().width();
  auto container = std::make_shared<ui::View>(ui::Rect{0, 0, width, rowHeight(advert)});
  const auto& companions = RelaxArticleBaseAdvert::companions(*advert);
  if (companions.YD) {
    // The network's own view, which takes its own taps.
    if (auto rendered = std::dynamic_pointer_cast<ui::View>(companions.YD->renderedView())) {
      rendered->setFrame(container->bounds());
      container->addSubview(rendered);
    }
  } else if (companions.KP || companions.GDT || companions.XF) {
    auto shown = std::make_shared<AdvertView>(container->bounds());
    shown->setModel(advert);
    container->addSubview(shown);
    const std::weak_ptr<ui::Responder> weak = weak_from_this();
    // The tap is taken on the container and passed on through handleAdvertTap(). The branch above
    // adds no recognizer, so a tap there is not handled twice.
    container->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
      if (auto screen = lockDetail(weak)) screen->handleAdvertTap();
    }));
  }
  headerView_->addSubview(container);
  advertView_ = container;
  // The advert has to be placed before its visibility is tested below. That test is called by hand
  // because an advert already in view would otherwise wait for the first scroll.
  updateFrame(false);
  if (auto table = tableView()) scrollViewDidScroll(*table);
}

void RelaxDetailViewController::scrollViewDidScroll(ui::ScrollView&) {
  auto advert = advertView();
  if (!advert || !advertManager_ || !advertModel_) return;
  const double top = navigationBarHeight();
  const ui::Rect screen = ui::Screen::bounds();
  // Only the area between the navigation bar and the comment bar counts as visible: at 667 high
  // with a top of 64, that is y 64 to 618. While the advert is inside, attachAdvert() is called at
  // each scroll step.
  if (ViewExtension::isDisplayedInRect(advert.get(),
                                       {0, top, screen.width(), screen.height() - top - RelaxCommentView::commentViewHeight()})) {
    advertManager_->attachAdvert(advertModel_, *advert);
  }
}

void RelaxDetailViewController::handleAdvertTap() {
  if (advertManager_ && advertModel_) advertManager_->clickAdvertAction(advertModel_);
}

void RelaxDetailViewController::updateHotList() {
  // Has to run after each refill of the hot list, which brings in comments from the reply that are
  // not yet marked here.
  for (const auto& item : *ensureHotList()) {
    if (auto comment = std::dynamic_pointer_cast<RelaxComment>(item)) RelaxCommentExtension::setIsHot(*comment, true);
  }
}

void RelaxDetailViewController::detailAndHotCommentListRequest(bool refresh) {
  const auto global = globalData();
  if (!global || !global->reqManager() || !model()) return;
  const std::weak_ptr<ui::Responder> weak = weak_from_this();
  auto listener = TqnWaitingDialogTaskListener::listenerWithController(
      std::static_pointer_cast<ui::ViewController>(shared_from_this()),
      [weak, refresh](const std::shared_ptr<QReqResultContext>& result) {
        auto screen = lockDetail(weak);
        if (!screen) return;
        auto article = screen->model();
        if (result->hasArg(0)) {
          auto fresh = result->getModelArg(0, std::make_shared<RelaxArticleBase>());
          // The fresh values are copied into the existing article, which the bar and the comment
          // screen also hold; replacing the object would leave them with the old one. A field the
          // reply lacks keeps its value.
          if (fresh && fresh->hasPraiseNum()) article->setPraiseNum(fresh->getPraiseNum());
          if (fresh && fresh->hasCommentNum()) article->setCommentNum(fresh->getCommentNum());
          if (fresh && fresh->hasPraiseType()) article->setPraiseType(fresh->getPraiseType());
        }
        if (auto bar = screen->commentView()) bar->setModel(article);
        auto hot = result->hasArg(1) ? result->getModelArg(1, std::make_shared<RelaxCommentList>()) : nullptr;
        refill(screen->ensureHotList(), hot);
        // A refresh leaves the comment list alone, since several pages may be loaded by then and
        // the reply would cut it back to the first.
        if (!refresh) {
          auto first = result->hasArg(2) ? result->getModelArg(2, std::make_shared<RelaxCommentList>()) : nullptr;
          refill(screen->ensureCommentList(), first);
        }
        screen->updateHotList();
        if (result->hasArg(3)) screen->totalCommentCount()->setNumber(result->getIntArg(3));
        if (auto table = screen->tableView()) {
          table->reloadData();
          // Fewer comments than one page means there is nothing further to load, so the footer
          // stops asking.
          if (screen->commentList()->size() < static_cast<std::size_t>(kPageSize) && table->refreshFooter()) {
            table->refreshFooter()->endRefreshingWithNoMoreData();
          }
        }
        if (refresh) {
          auto navigation = screen->navigationController();
          auto top = navigation ? navigation->topViewController() : nullptr;
          // After a login the comment screen may lie on top of this one; it shows the same article
          // and has to pick up the new praise state.
          if (auto comments = std::dynamic_pointer_cast<RelaxCommentViewController>(top)) comments->updatePraiseStatus();
        }
        auto related = screen->recommendView();
        // The related articles are filled once, while their height is still 0; later replies do
        // not exchange them under the reader.
        if (related && result->hasArg(4) && related->frame().height() == 0) {
          auto list = result->getModelArg(4, std::make_shared<RelaxArticleBaseList>());
          if (list && list->size() > 0) {
            related->setDataSource(list);
            // False forces the restack, because the related list's height is not part of the sum
            // that is compared.
            screen->updateFrame(false);
          }
        }
      });
  global->reqManager()->getRelaxDetailInfoWithBaseId(RelaxArticleFields::id(*model()), TqnReqManager::kHttp, listener);
}

void RelaxDetailViewController::requestStatistcsDetail() {
  const auto global = globalData();
  if (!global || !global->reqManager() || !model()) return;
  // The listener is empty: the visit is reported and the outcome has no effect on the screen.
  global->reqManager()->statisticsRelaxDetailWithName(
      TqnReqManager::kHttp, TqnTaskListener::listener([](const std::shared_ptr<QReqResultContext>&) {}),
      RelaxArticleFields::id(*model()), 1);
}

void RelaxDetailViewController::loginNotification(const fnd::Notification& notification) {
  RelaxCommentBaseViewController::loginNotification(notification);
  // True renews counts, praise state and hot comments but keeps the comments already loaded.
  detailAndHotCommentListRequest(true);
}

void RelaxDetailViewController::commentBtnClick() {
  if (isPictureArticle()) {
    // Comments of a picture article have their own screen. It gets the same list and total
    // objects, so what it loads is here too on return, and the page number lets it go on from the
    // page reached.
    auto comments = std::make_shared<RelaxCommentViewController>();
    comments->setModel(model());
    comments->setHotList(ensureHotList());
    comments->setCommentList(ensureCommentList());
    comments->setTotalCommentCount(totalCommentCount());
    comments->setRequestPage(requestPage());
    if (auto navigation = navigationController()) navigation->pushViewController(comments, true);
    return;
  }
  // With no comments to scroll to, the tap opens the input for a comment on the article, unless
  // needLogin() stops it.
  if (!model() || RelaxArticleFields::commentNum(*model()) <= 0) {
    if (needLogin()) return;
    setCommentType(kToArticle);
    commentWidget()->becomeFirstResponder();
    return;
  }
  auto table = tableView();
  if (!table) return;
  const double header = table->tableHeaderView() ? table->tableHeaderView()->frame().height() : 0;
  // The header's height is where the comments begin, limited to the furthest the table can scroll.
  // A header of 1200 in content of 1500 with a table 600 high gives min(1200, 900) = 900.
  const double y = std::min(header, table->contentSize().height - table->bounds().height());
  // Scrolls down only: a reader already among the comments stays there, and content shorter than
  // the table gives a negative y and no movement.
  if (y > table->contentOffset().y) table->setContentOffset({0, y}, true);
}

void RelaxDetailViewController::backBtnClick(ui::Control* sender) {
  // Links open inside the same web view, so Back first walks through its history before it leaves
  // the screen.
  if (webView_ && webView_->canGoBack()) {
    webView_->goBack();
    return;
  }
  auto navigation = navigationController();
  if (!navigation) {
    RelaxCommentBaseViewController::backBtnClick(sender);
    return;
  }
  for (const auto& screen : navigation->viewControllers()) {
    // Related articles push one detail screen on another; going straight to the theme screen skips
    // them all. The return right after the pop also ends the loop, whose list the pop may have
    // changed.
    if (screen->isKindOf("RelaxThemeViewController")) {
      navigation->popToViewController(screen, true);
      return;
    }
  }
  // With no theme screen in the stack, Back leads to the root and not to the previous article.
  navigation->popToRootViewControllerAnimated(true);
}
