/*
 * Shows the known grades in three groups, lets the user mark one and starts the chain of area
 * screens with it. Loading sorts the grades from the global state into dataSource_, and the grid's
 * callbacks read sections, cells and headers from there. The mark lives only in selectedGrade_: a
 * tap changes it and reloads the grid, and each cell compares itself with it. The confirm button
 * copies the marked grade into the record and opens the area screen in the same mode.
 */
#include "features/schools/SelectGradeViewController.h"

#include <algorithm>
#include <cmath>

#include "app/views/ProgressHUDExtension.h"
#include "features/schools/SchoolScreens.h"
#include "features/schools/SelectAreaViewController.h"
#include "platform/foundation/MainQueue.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewLayout.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "services/state/TqnGlobalData.h"

using SchoolScreens::rgb;

void SelectGradeViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  // Comes before the grid and the confirm button exist, so this clearing can't undo a grade saved
  // from this screen.
  if (auto global = globalData()) global->clearAreaInfo();
  setDataSources();
  createUI();
}

// A grade's type is its index in dataSource_: type 1 goes under the second title. Types outside 0
// to 2, and grades without a type, are left out. If there is no grade list the three titles stay,
// with no items below them.
void SelectGradeViewController::setDataSources() {
  dataSource_ = {{"小学", {}}, {"初中", {}}, {"高中", {}}};
  auto global = globalData();
  if (!global || !global->gradeList) return;
  for (const auto& item : *global->gradeList) {
    auto grade = std::dynamic_pointer_cast<TqnGrade>(item);
    if (!grade || !grade->hasType()) continue;
    const auto type = grade->getType();
    if (type < 0 || type > 2) continue;
    dataSource_[static_cast<std::size_t>(type)].sub.push_back(grade);
  }
}

void SelectGradeViewController::createUI() {
  const double W = ui::Screen::size().width;
  const double H = ui::Screen::size().height;
  const double B = navigationBarHeight();
  auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
  layout->setSectionInset({0, 15, 25, 15});
  layout->setMinimumInteritemSpacing(0);
  layout->setMinimumLineSpacing(15);
  // Three items fit in a row: 60 is the two side insets plus two gaps of 15. At a width of 375 an
  // item is 105 wide and 31 high, as 31.64 is rounded down.
  layout->setItemSize({(W - 60) / 3, std::floor(W / 320 * 27)});
  layout->setHeaderReferenceSize({W, 40});

  auto grid = std::make_shared<ui::CollectionView>(ui::Rect{0, B + 10, W, H - B - 75}, layout);
  grid->setBackgroundColor(ui::Color::white());
  auto self = shared_from_this();
  grid->setDataSource(std::dynamic_pointer_cast<ui::CollectionViewDataSource>(self));
  grid->setDelegate(std::dynamic_pointer_cast<ui::CollectionViewDelegate>(self));
  grid->registerClass<ui::CollectionViewCell>("cell");
  // The header class is registered under its name below, so it is put in the registry first; the
  // check keeps a second load from registering it again.
  if (!ui::ClassRegistry::isRegistered(ui::CollectionReusableView::kClassName)) {
    ui::ClassRegistry::registerClass<ui::CollectionReusableView>();
  }
  grid->registerClassForSupplementaryView(ui::CollectionReusableView::kClassName,
                                          ui::CollectionView::kElementKindSectionHeader, "sectionHeader");
  view()->addSubview(grid);
  collectionView_ = grid;

  // Shortened to its content once the grid has laid out its rows.
  std::weak_ptr<ui::CollectionView> weakGrid = grid;
  fnd::MainQueue::main()->postAfter(std::chrono::milliseconds(10), [weakGrid] {
    auto g = weakGrid.lock();
    if (!g) return;
    g->layoutIfNeeded();
    auto frame = g->View::frame();
    // The frame can shrink but not grow: content 200 high in a frame of 400 gives 200, while
    // content of 600 keeps 400 and scrolls.
    frame.size.height = std::min(frame.height(), g->collectionViewLayout()->collectionViewContentSize().height);
    g->setFrame(frame);
  });

  const double h = W / 320 * 37;
  auto confirm = std::make_shared<ui::Button>(ui::ButtonType::Custom, ui::Rect{15, H - h - 30, W - 30, h});
  confirm->setBackgroundImage(ui::Image::withColor(rgb(238, 69, 69)));
  confirm->setCornerRadius(4);
  // Clipping keeps the background image within the rounded corners.
  confirm->setClipsToBounds(true);
  confirm->setTitle(std::string(kConfirmTitle));
  confirm->setTitleColor(ui::Color::white());
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  confirm->addTarget(
      [weak](ui::Control&) {
        if (auto s = std::static_pointer_cast<SelectGradeViewController>(weak.lock())) s->confirmBtnAction();
      },
      ui::ControlEvent::TouchUpInside);
  view()->addSubview(confirm);
  confirmBtn_ = confirm;
}

// Gives null for a section or item outside the data, so callers must check the result.
std::shared_ptr<TqnGrade> SelectGradeViewController::getModelWithIndexPath(const ui::IndexPath& indexPath) const {
  if (indexPath.section < 0 || indexPath.section >= static_cast<int>(dataSource_.size())) return nullptr;
  const auto& sub = dataSource_[static_cast<std::size_t>(indexPath.section)].sub;
  if (indexPath.item() < 0 || indexPath.item() >= static_cast<int>(sub.size())) return nullptr;
  return sub[static_cast<std::size_t>(indexPath.item())];
}

// Without a marked grade it shows a message and stays. Otherwise the grade is written before the
// area screen is pushed; if there is no record yet, that screen still opens.
void SelectGradeViewController::confirmBtnAction() {
  if (!selectedGrade_) {
    ProgressHUDExtension::showOnlyText(kNoGradeText);
    return;
  }
  if (auto record = SchoolScreens::recordOf(fromInfoSelect_)) {
    if (selectedGrade_->hasId()) record->setGradeId(selectedGrade_->getId());
    record->setGradeName(selectedGrade_->hasName() ? std::optional<std::string>(selectedGrade_->getName())
                                                   : std::nullopt);
    // The school type is the grade's type, the same 0 to 2 that chose its group.
    if (selectedGrade_->hasType()) record->setSchoolType(selectedGrade_->getType());
  }
  auto next = std::make_shared<SelectAreaViewController>();
  next->setFromInfoSelect(fromInfoSelect_);
  if (auto navigation = navigationController()) navigation->pushViewController(next, true);
}

int SelectGradeViewController::collectionViewNumberOfItemsInSection(ui::CollectionView&, int section) {
  if (section < 0 || section >= static_cast<int>(dataSource_.size())) return 0;
  return static_cast<int>(dataSource_[static_cast<std::size_t>(section)].sub.size());
}

std::shared_ptr<ui::CollectionViewCell> SelectGradeViewController::collectionViewCellForItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
  auto cell = collectionView.dequeueReusableCell("cell", indexPath);
  auto button = std::dynamic_pointer_cast<ui::Button>(cell->contentView()->viewWithTag(kButtonTag));
  // A cell gets its button once; a reused cell finds it again by tag. What depends on the grade is
  // set further down on every call, because a reused cell may have shown another one.
  if (!button) {
    // The static cast relies on createUI having given the grid a flow layout.
    const auto size = std::static_pointer_cast<ui::CollectionViewFlowLayout>(collectionView.collectionViewLayout())
                          ->itemSize();
    button = std::make_shared<ui::Button>(ui::ButtonType::Custom, ui::Rect{0, 0, size.width, size.height});
    button->setTitleColor(ui::Color::gray(0.4));
    button->setTitleColor(rgb(238, 69, 69), ui::ControlState::Selected);
    button->titleLabel()->setFont(ui::Font::systemFont(15));
    button->setTag(kButtonTag);
    // The button only draws the item. With its own touches off, a tap goes to the cell and reaches
    // the grid's selection callback.
    button->setUserInteractionEnabled(false);
    button->setBackgroundImage(ui::Image::named("zone_border_b"));
    button->setBackgroundImage(ui::Image::named("zone_border_r"), ui::ControlState::Selected);
    cell->contentView()->addSubview(button);
  }
  auto grade = getModelWithIndexPath(indexPath);
  // Upload mode starts on the upload record's grade.
  if (fromInfoSelect_ && !selectedGrade_ && grade && grade->hasId()) {
    // This runs while the matching cell is built and before its selected state is set, so that
    // cell is drawn marked at once. A grade already marked is not replaced.
    auto record = SchoolScreens::recordOf(true);
    if (record && record->hasGradeId() && record->getGradeId() == grade->getId()) selectedGrade_ = grade;
  }
  button->setTitle(grade && grade->hasName() ? std::optional<std::string>(grade->getName()) : std::nullopt);
  // Compares pointers, not ids: selectedGrade_ is taken from dataSource_, so the same grade is the
  // same object.
  button->setSelected(grade && grade == selectedGrade_);
  return cell;
}

std::shared_ptr<ui::CollectionReusableView> SelectGradeViewController::collectionViewViewForSupplementaryElementOfKind(
    ui::CollectionView& collectionView, const std::string& kind, const ui::IndexPath& indexPath) {
  auto header = collectionView.dequeueReusableSupplementaryView(kind, "sectionHeader", indexPath);
  // The label is found by its tag in a reused header and added only to a new one; the title is set
  // each time.
  auto label = std::dynamic_pointer_cast<ui::Label>(header->viewWithTag(kHeaderLabelTag));
  if (!label) {
    // The header's bounds moved right; a new header has no frame yet.
    label = std::make_shared<ui::Label>(ui::Rect{15, 0, ui::Screen::size().width, 40});
    label->setFont(ui::Font::systemFont(15));
    label->setTextColor(ui::Color::gray(0.2));
    label->setTag(kHeaderLabelTag);
    header->addSubview(label);
  }
  if (indexPath.section >= 0 && indexPath.section < static_cast<int>(dataSource_.size())) {
    label->setText(dataSource_[static_cast<std::size_t>(indexPath.section)].title);
  }
  return header;
}

void SelectGradeViewController::collectionViewDidSelectItemAtIndexPath(ui::CollectionView& collectionView,
                                                                      const ui::IndexPath& indexPath) {
  // Tapping the marked grade again keeps it marked. The whole grid is reloaded so that the cell
  // marked before loses its mark too.
  selectedGrade_ = getModelWithIndexPath(indexPath);
  collectionView.reloadData();
}
