/*
 * Declares a table row that shows an edition's grade books as a sideways strip, together with the
 * strip's own item cell and the interface through which a tapped book is reported. The row serves
 * as data source and delegate of its inner collection view, so the screen that owns the table
 * deals with one cell and one callback. For each row that screen sets the delegate, then the
 * current setting, then the edition. The chosen book travels back up through the delegate, and the
 * screen then reloads its table, handing the new setting down again.
 */
#pragma once

#include <memory>
#include <string>

#include "app/base/BaseTableViewCell.h"
#include "models/book/TextbookVersions.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

// A grade book of an opened edition: its cover with a check mark when it is
// the chosen one, and its grade under it. Main thread only.
class BookVersionSettingCollectionViewCell : public ui::CollectionViewCell {
  UI_CLASS(BookVersionSettingCollectionViewCell, CollectionViewCell)

 public:
  static constexpr double kItemWidth = 73;
  // Also the height of the whole table row, through cellHeight() of the row class, so changing it
  // resizes the rows too.
  static constexpr double kItemHeight = 150;

  BookVersionSettingCollectionViewCell();

  static std::string cellIdentifier() { return "BookVersionSettingCollectionViewCell"; }
  static ui::Size itemSize() { return {kItemWidth, kItemHeight}; }

  // Null until a model has been set, so a caller must check it.
  const std::shared_ptr<TqnMatchingVersion>& model() const { return model_; }
  void setModel(std::shared_ptr<TqnMatchingVersion> model);
  // The check mark shows only while selected.
  void setSelected(bool selected) override;
  bool selectedFlag() const { return selectedFlag_; }

  const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::ImageView>& selectedImageView() const { return selectedImageView_; }

  void layoutSubviews() override;

 private:
  std::shared_ptr<TqnMatchingVersion> model_;
  std::shared_ptr<ui::ImageView> imageView_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::ImageView> selectedImageView_;
  bool selectedFlag_ = false;
};

// Declared ahead because the delegate interface names the row in its method before the row's class
// is defined.
class BookVersionSettingTableViewCell;

// Implemented by the screen that owns the table. It gets the row as well as the model, and the
// model is a shared pointer, so the receiver can keep the book after the row has been reused for
// another edition.
class BookVersionSettingTableViewCellDelegate {
 public:
  virtual ~BookVersionSettingTableViewCellDelegate() = default;
  virtual void cellDidSelectWithModel(BookVersionSettingTableViewCell& cell,
                                      const std::shared_ptr<TqnMatchingVersion>& model) = 0;
};

// The opened edition's grade books in a strip that scrolls sideways, the
// current setting marked and brought to the middle. Main thread only.
class BookVersionSettingTableViewCell : public BaseTableViewCell,
                                        public ui::CollectionViewDataSource,
                                        public ui::CollectionViewDelegate {
  UI_CLASS(BookVersionSettingTableViewCell, BaseTableViewCell)

 public:
  BookVersionSettingTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

  static std::string cellIdentifier() { return "BookVersionSettingTableViewCell"; }
  // The strip is exactly one item high, 150 points, which leaves no room for a second line of
  // books. The screen uses this value as its fixed row height.
  static double cellHeight() { return BookVersionSettingCollectionViewCell::kItemHeight; }

  // Keeps the previous value as lastSettingModel.
  void setSettingModel(std::shared_ptr<TqnMatchingVersion> settingModel);
  // Keeps the previous value as lastModel, then shows the edition's grade books.
  void setModel(std::shared_ptr<TqnBookVersion> model);
  void setDataSource(std::shared_ptr<TqnMatchingVersionList> dataSource);
  void collectionViewReloadData();

  const std::shared_ptr<TqnBookVersion>& model() const { return model_; }
  const std::shared_ptr<TqnMatchingVersion>& settingModel() const { return settingModel_; }
  const std::shared_ptr<TqnMatchingVersionList>& dataSource() const { return dataSource_; }
  std::shared_ptr<ui::CollectionView> collectionView() const { return collectionView_; }

  // Gives null when no delegate was set or the delegate has been destroyed, so the result must be
  // checked before use.
  std::shared_ptr<BookVersionSettingTableViewCellDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<BookVersionSettingTableViewCellDelegate> delegate) { delegate_ = std::move(delegate); }

  void layoutSubviews() override;

  int collectionViewNumberOfItemsInSection(ui::CollectionView& view, int section) override;
  std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                               const ui::IndexPath& path) override;
  void collectionViewDidSelectItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& path) override;

 private:
  std::shared_ptr<TqnMatchingVersion> itemAt(int index) const;

  std::shared_ptr<ui::CollectionView> collectionView_;
  std::shared_ptr<TqnMatchingVersionList> dataSource_;
  std::shared_ptr<TqnBookVersion> model_;
  std::shared_ptr<TqnMatchingVersion> settingModel_;
  std::shared_ptr<TqnBookVersion> lastModel_;
  std::shared_ptr<TqnMatchingVersion> lastSettingModel_;
  // Held weakly because the delegate is the screen whose view holds the table and its rows; a
  // strong pointer here would close an ownership cycle.
  std::weak_ptr<BookVersionSettingTableViewCellDelegate> delegate_;
  bool wired_ = false;
};
