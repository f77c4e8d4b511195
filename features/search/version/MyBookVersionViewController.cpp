/*
 * Shows the user's subjects in a grid of three columns and opens the edition choice for the one
 * tapped. The subject list is requested once the view has loaded, and its reply is turned into
 * cell models that the grid reads by index. A tapped model is handed to the next screen as the
 * same shared object, so what that screen changes is already in dataSource_ when this one appears
 * again and a reload is enough to show it.
 */
#include "features/search/version/MyBookVersionViewController.h"

#include <cmath>

#include "app/AppDelegate.h"
#include "app/models/ZoneReadingContext.h"
#include "app/utils/DrawerExtension.h"
#include "features/search/common/LockAs.h"
#include "features/search/version/BookVersionSettingViewController.h"
#include "features/search/version/MyBookVersionCollectionViewCell.h"
#include "platform/ui/DrawerController.h"
#include "platform/ui/NavigationController.h"
#include "services/request/TqnReqManager.h"
#include "services/request/TqnWaitingDialogTaskListener.h"
#include "services/state/TqnGlobalData.h"

// The grid is created before the request, so the reply has something to reload.
void MyBookVersionViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  setupUI();
  subjectListRequest();
}

void MyBookVersionViewController::setupUI() {
  view()->setBackgroundColor(ui::Color::white());
  const ui::Rect bounds = view()->bounds();
  const double bar = navigationBarHeight();
  auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
  // Rounded down so that three items always fit side by side with no spacing. A width of 320 gives
  // 106, using 318 points; the unrounded 106.67 could exceed the row through rounding and push the
  // third item to the next line.
  layout->setItemSize({std::floor(bounds.width() / 3), MyBookVersionCollectionViewCell::itemHeight()});
  layout->setMinimumLineSpacing(0);
  layout->setMinimumInteritemSpacing(0);
  auto grid = std::make_shared<ui::CollectionView>(ui::Rect{0, bar, bounds.width(), bounds.height() - bar}, layout);
  grid->setBackgroundColor(ui::Color::white());
  auto self = shared_from_this();
  grid->setDataSource(std::dynamic_pointer_cast<ui::CollectionViewDataSource>(self));
  grid->setDelegate(std::dynamic_pointer_cast<ui::CollectionViewDelegate>(self));
  grid->registerClass<MyBookVersionCollectionViewCell>(MyBookVersionCollectionViewCell::cellIdentifier());
  // Goes under the navigation image, which therefore stays visible above the grid.
  view()->insertSubviewBelow(grid, navImageView());
  collectionView_ = grid;
}

// Reloads from the models already held, without a new request. On the first appearance the list
// may still be empty, which simply shows no items.
void MyBookVersionViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // A subject set on the edition choice shows it on return.
  if (auto grid = collectionView()) grid->reloadData();
}

// Does nothing when the request manager is not available, leaving the grid empty. The callback
// holds the screen weakly and drops the reply if the screen has gone.
void MyBookVersionViewController::subjectListRequest() {
  const auto global = globalData();
  if (!global || !global->reqManager()) return;
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  auto listener = TqnWaitingDialogTaskListener::listenerWithController(
      shared_from_this(), [weak](const std::shared_ptr<QReqResultContext>& result) {
        auto list = result->getModelArg(0, std::make_shared<TqnSubjectList>());
        auto self = lockAs<MyBookVersionViewController>(weak);
        if (self && list) self->setupDataSourceWithSubjectList(*list);
      });
  global->reqManager()->getBookVersionSubjectListWithUserID(TqnStoredUser::userId(), TqnReqManager::kHttp, listener);
}

// Builds the rows in a local vector and swaps them in at the end, so that the grid goes from the
// old list to the complete new one. The models are new objects, and editions stored in earlier
// ones are not carried over.
void MyBookVersionViewController::setupDataSourceWithSubjectList(const TqnSubjectList& list) {
  std::vector<std::shared_ptr<MyBookVersionCellModel>> rows;
  for (const auto& item : list) {
    auto subject = std::dynamic_pointer_cast<TqnSubject>(item);
    // A subject without its id cannot be set; it is left out.
    if (!subject || !subject->hasId()) continue;
    // A missing logo or name becomes an empty string; with an empty logo the cell asks for no
    // image.
    auto model = MyBookVersionCellModel::modelWithImage(subject->hasSubjectLogo() ? subject->getSubjectLogo() : "",
                                                        subject->hasName() ? subject->getName() : "");
    model->subjectId = subject->getId();
    // A missing flag counts as not set.
    model->seleted = subject->hasSelected() && subject->getSelected();
    rows.push_back(std::move(model));
  }
  dataSource_ = std::move(rows);
  if (auto grid = collectionView()) grid->reloadData();
}

// Leaves the screen first and then, if it was opened from the side bar, opens the left drawer
// again so the user returns to where they started. The drawer step is skipped when there is no app
// delegate or drawer.
void MyBookVersionViewController::backBtnClick(ui::Control*) {
  auto navigation = navigationController();
  if (navigation) navigation->popViewControllerAnimated(true);
  if (!fromSideBar_) return;
  auto delegate = AppDelegate::getAppDelegate();
  if (auto drawer = delegate ? delegate->drawerController() : nullptr) DrawerExtension::openLeftView(*drawer);
}

int MyBookVersionViewController::collectionViewNumberOfItemsInSection(ui::CollectionView&, int) {
  return static_cast<int>(dataSource_.size());
}

std::shared_ptr<ui::CollectionViewCell> MyBookVersionViewController::collectionViewCellForItemAtIndexPath(
    ui::CollectionView& view, const ui::IndexPath& path) {
  auto cell = std::dynamic_pointer_cast<MyBookVersionCollectionViewCell>(
      view.dequeueReusableCell(MyBookVersionCollectionViewCell::cellIdentifier(), path));
  const auto index = static_cast<std::size_t>(path.item());
  // An index past the end gives the cell a null model, which clears it instead of leaving the
  // content of its previous use.
  if (cell) cell->setModel(index < dataSource_.size() ? dataSource_[index] : nullptr);
  return cell;
}

// Ignores a tap whose index is no longer in the list, or one made without a navigation controller
// to push onto.
void MyBookVersionViewController::collectionViewDidSelectItemAtIndexPath(ui::CollectionView&,
                                                                         const ui::IndexPath& path) {
  const auto index = static_cast<std::size_t>(path.item());
  auto navigation = navigationController();
  if (index >= dataSource_.size() || !navigation) return;
  auto setting = std::make_shared<BookVersionSettingViewController>();
  // Must come before the push, since the new screen reads the title and subject id from the model
  // as it loads.
  setting->setModel(dataSource_[index]);
  navigation->pushViewController(setting, true);
}
