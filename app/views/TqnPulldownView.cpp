/*
 * Shows a grid of filter options that slides down over a dimmed backdrop. setSourceType comes
 * first: it builds the option list, picks a default choice and creates or resizes the grid, which
 * is parked above the panel's top edge. show and hidden then move the grid with a translation
 * alone, and the panel's clipping hides it while parked. The grid calls back into the panel for
 * its cells and selections, and a selection hides the panel, stores the position for the current
 * source type and reports to the delegate. The option sources are static and shared between
 * panels.
 */
#include "app/views/TqnPulldownView.h"

#include <cmath>

#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "services/state/TqnGlobalData.h"

namespace {

const ui::Color kPulldownTitleColor = ui::Color::hex(0x666666);
const ui::Color kSelectedTitleColor = ui::Color::hex(0xEE4545);

// A function-local static is built on first use, so the setter works even if it is called while
// other globals are still being initialised.
TqnPulldownView::Environment& pulldownEnvironmentSlot() {
  static TqnPulldownView::Environment environment;
  return environment;
}

TqnPulldownView::CompositionFilters& compositionFiltersSlot() {
  static TqnPulldownView::CompositionFilters filters;
  return filters;
}

// The grid's measures on a screen `w` wide with `n` options a row.
struct GridMetrics {
  double spacing;
  double cellWidth;
  double cellHeight;
};

// Sizes scale with the screen width, except the 15 points set aside per gap when the cell width is
// worked out. For w = 320 and n = 4 the cell is floor((320 - 75) / 4) = 61 wide and 25 high with
// spacing 10; for w = 375 it is 75 by 29 with spacing 11. n must be at least 1, which
// setInstanceNum ensures.
GridMetrics gridMetrics(double w, int n) {
  // The cell sizes are floored in single precision, as the layout was made.
  const float cellWidth = std::floor(static_cast<float>((w - (15.0 * n + 15.0)) / static_cast<double>(n)));
  const float cellHeight = std::floor(static_cast<float>(w / 320 * 25));
  return {std::floor(w / 320 * 10), static_cast<double>(cellWidth), static_cast<double>(cellHeight)};
}

// An option of a global list: skipped when the entry lacks the id or the name.
template <class Item>
void appendOption(std::vector<std::shared_ptr<InfoItemModel>>& options, const Item& item) {
  if (!item.hasId() || !item.hasName()) return;
  options.push_back(InfoItemModel::modelWithName(item.getName(), item.getId()));
}

}  // namespace

void TqnPulldownView::setEnvironment(Environment environment) { pulldownEnvironmentSlot() = std::move(environment); }

void TqnPulldownView::setCompositionFilters(CompositionFilters filters) {
  compositionFiltersSlot() = std::move(filters);
}

TqnPulldownView::TqnPulldownView(const ui::Rect& frame) : View(frame) {
  const ui::Size screen = ui::Screen::size();
  bgView_ = std::make_shared<ui::View>(ui::Rect{0, 0, screen.width, screen.height});
  bgView_->setBackgroundColor(ui::Color::black().withAlpha(0.4));
  addSubview(bgView_);
  // Starting hidden matches the state that hidden leaves behind, so show is the way in from both.
  setHidden(true);
  setClipsToBounds(true);
}

void TqnPulldownView::didMoveToSuperview() {
  // A view's recognisers need its shared owner, so the backdrop's tap joins here.
  if (superview() && bgView_->gestureRecognizers().empty()) {
    bgView_->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([](ui::GestureRecognizer& recognizer) {
          auto backdrop = recognizer.view();
          if (auto panel =
                  backdrop ? std::dynamic_pointer_cast<TqnPulldownView>(backdrop->superview()) : nullptr) {
            panel->hideView();
          }
        }));
  }
}

std::shared_ptr<TqnGlobalData> TqnPulldownView::globalData() const {
  const auto& environment = pulldownEnvironmentSlot();
  // An installed provider wins, even if it returns null; setupDataSource then offers the catch-all
  // alone.
  return environment.globalData ? environment.globalData() : TqnGlobalData::existing();
}

// Rebuilds the list from nothing for the current type. A missing global state, list or filter
// function, or a type above 7, adds no options, but the catch-all is still appended, so the list
// is never empty afterwards.
void TqnPulldownView::setupDataSource() {
  dataSource_.clear();
  if (sourceType_ <= 2) {
    if (auto global = globalData()) {
      if (sourceType_ == 0 && global->subjectList) {
        for (std::size_t i = 0; i < global->subjectList->size(); ++i) {
          if (auto subject = global->subjectList->item(i)) appendOption(dataSource_, *subject);
        }
      } else if (sourceType_ == 1 && global->gradeList) {
        for (std::size_t i = 0; i < global->gradeList->size(); ++i) {
          auto grade = global->gradeList->item(i);
          if (grade && grade->hasType() && grade->getType() <= 2) appendOption(dataSource_, *grade);
        }
      } else if (sourceType_ == 2 && global->paperHalfGradeList) {
        for (std::size_t i = 0; i < global->paperHalfGradeList->size(); ++i) {
          if (auto term = global->paperHalfGradeList->item(i)) appendOption(dataSource_, *term);
        }
      }
    }
  } else if (sourceType_ <= 7) {
    if (const auto& filters = compositionFiltersSlot()) {
      const std::vector<std::string> texts = filters(sourceType_);
      for (std::size_t i = 0; i < texts.size(); ++i) {
        // These options have no ids of their own, so they get their position counted from 1: two
        // texts give ids 1 and 2, followed by the catch-all with -1.
        dataSource_.push_back(InfoItemModel::modelWithName(texts[i], static_cast<std::int64_t>(i + 1)));
      }
    }
  }
  dataSource_.push_back(InfoItemModel::modelWithName(allTitle_, kAllItemId));
}

void TqnPulldownView::setSourceType(unsigned type) {
  sourceType_ = type;
  // The options must be built before the default is chosen, because the catch-all's position is
  // the list size less one: three options and the catch-all give 3. A choice already remembered
  // for the type is kept.
  setupDataSource();
  if (!selectedIndexDict_.contains(type))
    selectedIndexDict_[type] = static_cast<long>(dataSource_.size()) - 1;
  placeConditionView();
}

void TqnPulldownView::placeConditionView() {
  const auto& grid = conditionView();
  const double w = ui::Screen::size().width;
  const double h = getConditionHeight();
  // The frame (0, -h, w, h) before any slide: set through bounds and centre,
  // so a grid shown now keeps showing, moved down by its new height.
  grid->setBounds({0, 0, w, h});
  // Centre and bounds are independent of the transform, unlike the frame. With h = 80 the centre
  // is at -40, so the grid spans -80 to 0 when parked.
  grid->setCenter({w / 2, -h / 2});
  // A transform other than identity means that the grid is down. Its translation must match the
  // new height, or the top edge would no longer sit at 0.
  if (!grid->transform().isIdentity()) grid->setTransform(ui::AffineTransform::translation(0, h));
  grid->reloadData();
}

// Made on demand rather than in the constructor, because the grid needs the panel's shared owner
// as data source and delegate. The item size is fixed here from the options per row, so a later
// change of that number does not resize the cells.
const std::shared_ptr<ui::CollectionView>& TqnPulldownView::conditionView() {
  if (conditionView_) return conditionView_;
  const double w = ui::Screen::size().width;
  const GridMetrics m = gridMetrics(w, instanceNum_);
  auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
  layout->setSectionInset({m.spacing, m.spacing, m.spacing, m.spacing});
  layout->setMinimumLineSpacing(m.spacing);
  layout->setMinimumInteritemSpacing(m.spacing);
  layout->setItemSize({m.cellWidth, m.cellHeight});
  const double h = getConditionHeight();
  conditionView_ = std::make_shared<ui::CollectionView>(ui::Rect{0, -h, w, h}, layout);
  conditionView_->setBackgroundColor(ui::Color::white());
  conditionView_->setShowsVerticalScrollIndicator(false);
  conditionView_->registerClass<ui::CollectionViewCell>(kCellIdentifier);
  auto self = std::static_pointer_cast<TqnPulldownView>(shared_from_this());
  conditionView_->setDataSource(self);
  conditionView_->setDelegate(self);
  addSubview(conditionView_);
  return conditionView_;
}

double TqnPulldownView::getConditionHeight() const {
  const GridMetrics m = gridMetrics(ui::Screen::size().width, instanceNum_);
  const auto n = static_cast<std::size_t>(instanceNum_);
  // Integer division rounded up: 9 options at 4 a row give (9 + 3) / 4 = 3 rows. On a screen 320
  // wide the height is then 10 * 4 + 3 * 25 = 115.
  const auto rows = static_cast<double>((dataSource_.size() + n - 1) / n);
  return m.spacing * (rows + 1) + rows * m.cellHeight;
}

void TqnPulldownView::show(bool animated) {
  // Counted before anything else, so that a hide still animating sees a newer show and does not
  // finish.
  ++shows_;
  setHidden(false);
  if (conditionView_) {
    // Reloading redraws the selected state, since choosing an option stores the new position
    // without refreshing the grid.
    conditionView_->reloadData();
    const double h = getConditionHeight();
    // Moving down by exactly its own height brings the parked grid's top edge to the panel's top.
    auto slide = [&] { conditionView_->setTransform(ui::AffineTransform::translation(0, h)); };
    if (animated) {
      ui::animate(kSlideSeconds, slide);
    } else {
      slide();
    }
  }
  if (auto listener = delegate_.lock()) listener->pulldownViewIsEndHiddenOrEndShow(*this);
}

void TqnPulldownView::hidden(bool animated) {
  // Captures a bare this, so the animated path must hold the panel by other means; self in the
  // completion does that.
  auto finish = [this] {
    setHidden(true);
    if (auto listener = delegate_.lock()) listener->pulldownViewIsEndHiddenOrEndShow(*this);
  };
  if (!animated) {
    if (conditionView_) conditionView_->setTransform(ui::AffineTransform::identity());
    finish();
    return;
  }
  auto self = std::static_pointer_cast<TqnPulldownView>(shared_from_this());
  // The count is copied at the start of the hide. If it was 1 and show runs during the slide, the
  // completion finds 2 and neither hides the panel nor tells the delegate.
  const std::uint64_t shows = shows_;
  ui::animate(
      kSlideSeconds,
      [&] {
        if (conditionView_) conditionView_->setTransform(ui::AffineTransform::identity());
      },
      [self, shows, finish](bool) {
        if (self->shows_ == shows) finish();
      });
}

int TqnPulldownView::collectionViewNumberOfItemsInSection(ui::CollectionView&, int) {
  return static_cast<int>(dataSource_.size());
}

std::shared_ptr<ui::CollectionViewCell> TqnPulldownView::collectionViewCellForItemAtIndexPath(
    ui::CollectionView& view, const ui::IndexPath& path) {
  auto cell = view.dequeueReusableCell(kCellIdentifier, path);
  // A reused cell already carries its button, found by tag; a new one has none, and the cast gives
  // null.
  auto button = std::dynamic_pointer_cast<ui::Button>(cell->contentView()->viewWithTag(kCellButtonTag));
  if (!button) {
    const GridMetrics m = gridMetrics(ui::Screen::size().width, instanceNum_);
    button = std::make_shared<ui::Button>(ui::ButtonType::Custom, ui::Rect{0, 0, m.cellWidth, m.cellHeight});
    button->setTag(kCellButtonTag);
    // The button is there for its looks alone: with interaction off, the touch goes to the cell
    // and arrives as a selection.
    button->setUserInteractionEnabled(false);
    button->setTitleColor(kPulldownTitleColor);
    button->setTitleColor(kSelectedTitleColor, ui::ControlState::Selected);
    button->titleLabel()->setFont(ui::Font::systemFont(15));
    button->setBackgroundImage(ui::Image::named("zone_border_b"));
    button->setBackgroundImage(ui::Image::named("zone_border_r"), ui::ControlState::Selected);
    cell->contentView()->addSubview(button);
  }
  const auto index = static_cast<std::size_t>(path.item());
  // Title and selected state are set on every call, because a reused button still shows those of
  // its previous option.
  button->setTitle(index < dataSource_.size() ? dataSource_[index]->name() : std::string());
  auto selected = selectedIndexDict_.find(sourceType_);
  button->setSelected(selected != selectedIndexDict_.end() &&
                      selected->second == static_cast<long>(path.item()));
  return cell;
}

void TqnPulldownView::collectionViewDidSelectItemAtIndexPath(ui::CollectionView& view,
                                                             const ui::IndexPath& path) {
  const auto index = static_cast<std::size_t>(path.item());
  if (index >= dataSource_.size()) return;
  auto keep = shared_from_this();  // the delegate may let the panel go
  hidden(true);
  // Stored before the delegate is called, since the delegate may switch the source type and the
  // choice would then go to the wrong filter.
  selectedIndexDict_[sourceType_] = static_cast<long>(path.item());
  // Copies the shared pointer, so the option outlives a delegate that rebuilds the list.
  const auto option = dataSource_[index];
  std::string title = option->name();
  // The title on the visible button is preferred; if the grid has no cell for the path, the
  // option's own name is reported.
  if (auto cell = view.cellForItem(path)) {
    if (auto button =
            std::dynamic_pointer_cast<ui::Button>(cell->contentView()->viewWithTag(kCellButtonTag))) {
      title = button->currentTitle();
    }
  }
  if (auto listener = delegate_.lock()) listener->pulldownViewDidClidked(*this, option->itemId(), title);
}
