/*
 * Shows the books of one edition as a strip that scrolls sideways inside a table row, with the
 * chosen book marked. setModel() passes the edition's list to setDataSource(), which reloads the
 * strip and selects the item whose id equals that of settingModel_. setSettingModel() merely
 * stores the choice, so it has to come before setModel() for the mark to be right. The previous
 * edition and choice are kept beside the current ones, to tell a changed choice in the same row
 * from a row reused for another edition.
 */
#include "features/search/version/BookVersionSettingTableViewCell.h"

#include "app/base/BaseViewController.h"
#include "app/utils/ImageViewExtension.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "services/request/TqnServerConfig.h"
#include "services/state/TqnGlobalData.h"

namespace {

const ui::Color kVersionBackground = ui::Color::rgb(247 / 255.0, 247 / 255.0, 247 / 255.0);

// A null model and one without an id both give an empty optional. Two empty optionals compare
// equal, so a caller that needs a real match must also test that an id is there.
std::optional<std::int64_t> idOf(const std::shared_ptr<TqnMatchingVersion>& m) {
  if (!m || !m->hasId()) return std::nullopt;
  return m->getId();
}

std::optional<std::string> idOf(const std::shared_ptr<TqnBookVersion>& m) {
  if (!m || !m->hasId()) return std::nullopt;
  return m->getId();
}

}  // namespace

// ---- BookVersionSettingCollectionViewCell ----

BookVersionSettingCollectionViewCell::BookVersionSettingCollectionViewCell() {
  setBackgroundColor(kVersionBackground);
  contentView()->setBackgroundColor(kVersionBackground);
  imageView_ = std::make_shared<ui::ImageView>();
  imageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
  imageView_->setClipsToBounds(true);
  // Only a highlighted picture: the mark shows only while highlighted.
  selectedImageView_ = std::make_shared<ui::ImageView>(nullptr, ui::Image::named("bookversion_selected"));
  imageView_->addSubview(selectedImageView_);
  titleLabel_ = std::make_shared<ui::Label>();
  titleLabel_->setFont(ui::Font::systemFont(13));
  titleLabel_->setTextColor(ui::Color::rgb(116 / 255.0, 116 / 255.0, 116 / 255.0));
  titleLabel_->setTextAlignment(ui::TextAlignment::Center);
  contentView()->addSubview(imageView_);
  contentView()->addSubview(titleLabel_);
}

void BookVersionSettingCollectionViewCell::setModel(std::shared_ptr<TqnMatchingVersion> model) {
  model_ = std::move(model);
  const auto global = BaseViewController::globalData();
  std::string url;
  // The address needs the server settings, a model and a cover name; if one is missing it stays
  // empty, and the image call below is still made with the default picture's name.
  if (global && model_ && model_->hasCoverPhoto()) {
    url = global->serverConfig().urlMatchingVersionCover() + model_->getCoverPhoto();
  }
  ImageViewExtension::tqn_setImageWithUrl(*imageView_, url, "bookversion_book_default");
  titleLabel_->setText(model_ && model_->hasGradeName() ? model_->getGradeName() : "");
}

void BookVersionSettingCollectionViewCell::setSelected(bool selected) {
  ui::CollectionViewCell::setSelected(selected);
  selectedFlag_ = selected;
  // The mark has no normal picture, so highlighting is what shows and hides it.
  selectedImageView_->setHighlighted(selected);
}

void BookVersionSettingCollectionViewCell::layoutSubviews() {
  ui::CollectionViewCell::layoutSubviews();
  const double w = bounds().width();
  // The parts stack to 15 + 99 + 31 = 145 points: gap, cover, title.
  imageView_->setFrame({0, 15, w, 99});
  const auto& mark = selectedImageView_->highlightedImage();
  const double side = mark ? mark->size().width : 16;
  // The mark is a child of the cover, so these 6 points count from the cover's corner. With a
  // width of 80 and a side of 16 it starts at 58.
  selectedImageView_->setFrame({w - side - 6, 6, side, side});
  titleLabel_->setFrame({0, imageView_->frame().maxY(), w, 31});
}

// ---- BookVersionSettingTableViewCell ----

BookVersionSettingTableViewCell::BookVersionSettingTableViewCell(ui::TableViewCellStyle style,
                                                                 std::string reuseIdentifier)
    : BaseTableViewCell(style, std::move(reuseIdentifier)) {
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  setBackgroundColor(kVersionBackground);
  contentView()->setBackgroundColor(kVersionBackground);
  auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
  layout->setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
  layout->setItemSize(BookVersionSettingCollectionViewCell::itemSize());
  // In a strip that scrolls sideways, line spacing is the gap between neighbouring books; it
  // equals the 15 points of inset at both ends.
  layout->setMinimumLineSpacing(15);
  layout->setMinimumInteritemSpacing(0);
  layout->setSectionInset({0, 15, 0, 15});
  // The width of the screen from the start, so the strip can scroll before its first layout.
  collectionView_ = std::make_shared<ui::CollectionView>(ui::Rect{0, 0, ui::Screen::size().width, cellHeight()}, layout);
  collectionView_->setBackgroundColor(kVersionBackground);
  collectionView_->setShowsHorizontalScrollIndicator(false);
  collectionView_->registerClass<BookVersionSettingCollectionViewCell>(
      BookVersionSettingCollectionViewCell::cellIdentifier());
  contentView()->addSubview(collectionView_);
}

void BookVersionSettingTableViewCell::layoutSubviews() {
  BaseTableViewCell::layoutSubviews();
  collectionView_->setFrame(bounds());
}

void BookVersionSettingTableViewCell::setSettingModel(std::shared_ptr<TqnMatchingVersion> settingModel) {
  // The old choice moves back one step at each call. Setting the same choice twice makes both
  // equal, which the reload reads as no change.
  lastSettingModel_ = std::move(settingModel_);
  settingModel_ = std::move(settingModel);
}

void BookVersionSettingTableViewCell::setModel(std::shared_ptr<TqnBookVersion> model) {
  // Both models are updated before setDataSource(), because the reload it starts compares them. A
  // null edition, or one without a list, empties the strip.
  lastModel_ = std::move(model_);
  model_ = std::move(model);
  setDataSource(model_ && model_->hasSubMatchingList() ? model_->getSubMatchingList() : nullptr);
}

void BookVersionSettingTableViewCell::setDataSource(std::shared_ptr<TqnMatchingVersionList> dataSource) {
  dataSource_ = std::move(dataSource);
  collectionViewReloadData();
}

// Gives null for a missing list, an index out of range or an element of another type, so callers
// check the result instead of the bounds.
std::shared_ptr<TqnMatchingVersion> BookVersionSettingTableViewCell::itemAt(int index) const {
  if (!dataSource_ || index < 0 || static_cast<std::size_t>(index) >= dataSource_->size()) return nullptr;
  return std::dynamic_pointer_cast<TqnMatchingVersion>(dataSource_->get(static_cast<std::size_t>(index)));
}

void BookVersionSettingTableViewCell::collectionViewReloadData() {
  // Wired at the first reload and not in the constructor, where shared_from_this() has no shared
  // owner to return yet.
  if (!wired_) {
    // Weakly held by the strip; the cell is made by value before it is shared.
    auto self = std::dynamic_pointer_cast<BookVersionSettingTableViewCell>(shared_from_this());
    collectionView_->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self));
    collectionView_->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(self));
    wired_ = true;
  }
  collectionView_->reloadData();
  // The first test matters: two editions without ids would otherwise count as the same one.
  const bool sameEdition = idOf(lastModel_) && idOf(lastModel_) == idOf(model_);
  const auto toStart = [&] { collectionView_->setContentOffset({-collectionView_->contentInset().left, 0}, false); };
  // With no list or no choice there is nothing to select. A different edition starts from its
  // first book, while a reload of the same edition leaves the scroll position alone.
  if (!dataSource_ || !settingModel_) {
    if (!sameEdition) toStart();
    return;
  }
  for (int i = 0; dataSource_ && static_cast<std::size_t>(i) < dataSource_->size(); ++i) {
    auto item = itemAt(i);
    if (!item || idOf(item) != idOf(settingModel_)) continue;
    // The strip slides only when the choice changed within the edition already shown: going from
    // book 3 to book 5 of one edition is animated. A row reused for another edition, or filled for
    // the first time, jumps to its book at once.
    const bool settingChanged = idOf(lastSettingModel_) != idOf(settingModel_);
    collectionView_->selectItem(ui::IndexPath::forItem(i, 0), sameEdition && settingChanged,
                                ui::CollectionViewScrollPosition::CenteredHorizontally);
    // The first match ends the search, so a repeated id further on is not selected.
    return;
  }
  // The choice is not in this edition, so the strip goes back to its start, even if the edition is
  // the same as before.
  toStart();
}

int BookVersionSettingTableViewCell::collectionViewNumberOfItemsInSection(ui::CollectionView&, int) {
  return dataSource_ ? static_cast<int>(dataSource_->size()) : 0;
}

std::shared_ptr<ui::CollectionViewCell> BookVersionSettingTableViewCell::collectionViewCellForItemAtIndexPath(
    ui::CollectionView& view, const ui::IndexPath& path) {
  auto cell = std::dynamic_pointer_cast<BookVersionSettingCollectionViewCell>(
      view.dequeueReusableCell(BookVersionSettingCollectionViewCell::cellIdentifier(), path));
  // The strip reuses its cells, so each one is refilled here; a null item clears the title.
  if (cell) cell->setModel(itemAt(path.item()));
  return cell;
}

void BookVersionSettingTableViewCell::collectionViewDidSelectItemAtIndexPath(ui::CollectionView&,
                                                                             const ui::IndexPath& path) {
  auto item = itemAt(path.item());
  // The tap is only reported: settingModel_ stays as it is until the owner passes the new choice
  // back through setSettingModel() and setModel(). An index without a book is ignored.
  if (auto d = delegate(); d && item) d->cellDidSelectWithModel(*this, item);
}
