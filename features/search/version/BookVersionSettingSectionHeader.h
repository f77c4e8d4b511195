#pragma once

#include <memory>
#include <string>

#include "models/book/TextbookVersions.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

class BookVersionSettingSectionHeader;

class BookVersionSettingSectionHeaderDelegate {
 public:
  virtual ~BookVersionSettingSectionHeaderDelegate() = default;
  // `open`: the state the header's arrow now shows.
  virtual void sectionHeaderDidClickArrowBtn(BookVersionSettingSectionHeader& header, bool open) = 0;
};

// An edition of the edition choice: its short name and publisher, a check
// mark when it holds the current setting, and an arrow that opens or closes
// it (a tap anywhere on the header does the same). Main thread only.
class BookVersionSettingSectionHeader : public ui::TableViewHeaderFooterView {
  UI_CLASS(BookVersionSettingSectionHeader, TableViewHeaderFooterView)

 public:
  static constexpr double kHeaderHeight = 50;

  BookVersionSettingSectionHeader();
  explicit BookVersionSettingSectionHeader(std::string reuseIdentifier);

  static double headerHeight() { return kHeaderHeight; }
  // Spelled as the other screens of the family spell it.
  static std::string headerIndentifier() { return "BookVersionSettingSectionHeader"; }
  static std::shared_ptr<BookVersionSettingSectionHeader> dequeueReusableHeaderWithTableView(ui::TableView& table);

  void arrowBtnClick();

  const std::shared_ptr<TqnBookVersion>& model() const { return model_; }
  void setModel(std::shared_ptr<TqnBookVersion> model);
  bool isSetting() const { return isSetting_; }
  void setIsSetting(bool isSetting);
  bool isOpen() const { return isOpen_; }
  void setIsOpen(bool isOpen);

  std::shared_ptr<BookVersionSettingSectionHeaderDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<BookVersionSettingSectionHeaderDelegate> delegate) { delegate_ = std::move(delegate); }

  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::ImageView>& selectedImageView() const { return selectedImageView_; }
  const std::shared_ptr<ui::Button>& arrowBtn() const { return arrowBtn_; }

  void layoutSubviews() override;

 protected:
  void didMoveToSuperview() override;

 private:
  void build();

  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::ImageView> selectedImageView_;
  std::shared_ptr<ui::Button> arrowBtn_;
  std::shared_ptr<ui::View> line_;
  std::shared_ptr<TqnBookVersion> model_;
  bool isSetting_ = false;
  bool isOpen_ = false;
  bool hasTap_ = false;
  std::weak_ptr<BookVersionSettingSectionHeaderDelegate> delegate_;
};
