#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/base/BaseTableViewCell.h"
#include "app/views/RVX_Button.h"
#include "models/community/RelaxComments.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

class RelaxCommentSectionHeader;
class RelaxCommentSectionFooter;

// What a comment's header tells its screen; both optional.
class RelaxCommentSectionHeaderDelegate {
 public:
  virtual ~RelaxCommentSectionHeaderDelegate() = default;
  virtual void relaxCommentSectionHeaderDidSelect(RelaxCommentSectionHeader& header) { (void)header; }
  // The completion marks the header's comment praised.
  virtual void relaxCommentSectionHeaderDidClickZanButton(RelaxCommentSectionHeader& header,
                                                          std::function<void()> completion) {
    (void)header;
    (void)completion;
  }
};

// What a comment's footer asks its screen: load every reply of the comment,
// then run the completion, which unfolds the section. A screen that does not
// answer (returns false) leaves the footer as it is.
class RelaxCommentSectionFooterDelegate {
 public:
  virtual ~RelaxCommentSectionFooterDelegate() = default;
  virtual bool relaxCommentSectionFooterDidClick(RelaxCommentSectionFooter& footer, std::function<void()> completion) {
    (void)footer;
    (void)completion;
    return false;
  }
};

// One comment at the head of its section: head image, nickname, text and
// the praise button. Frames come from the comment's layout. Main thread only.
class RelaxCommentSectionHeader : public ui::TableViewHeaderFooterView {
  UI_CLASS(RelaxCommentSectionHeader, TableViewHeaderFooterView)

 public:
  static std::string headerIdentifier() { return "RelaxCommentSectionHeader"; }
  static std::shared_ptr<RelaxCommentSectionHeader> dequeueReusableHeaderFooterViewWithTableView(ui::TableView& table);

  explicit RelaxCommentSectionHeader(std::string reuseIdentifier = headerIdentifier());

  long section() const { return section_; }
  void setSection(long section) { section_ = section; }
  const std::shared_ptr<RelaxComment>& model() const { return model_; }
  void setModel(std::shared_ptr<RelaxComment> model);
  std::shared_ptr<RelaxCommentSectionHeaderDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<RelaxCommentSectionHeaderDelegate>& delegate) { delegate_ = delegate; }

  // "" below one praise, else the count; selected once praised.
  void setZanBtnData();
  void tapGesture();
  void zanBtnClick();

  std::shared_ptr<ui::ImageView> headerImageView() const { return headerImageView_.lock(); }
  std::shared_ptr<ui::Button> zanBtn() const { return zanBtn_.lock(); }
  std::shared_ptr<ui::Label> nicknameLabel() const { return nicknameLabel_.lock(); }
  std::shared_ptr<ui::Label> commentLabel() const { return commentLabel_.lock(); }
  std::shared_ptr<ui::View> line() const { return line_.lock(); }

 private:
  void build();

  long section_ = 0;
  std::shared_ptr<RelaxComment> model_;
  std::weak_ptr<RelaxCommentSectionHeaderDelegate> delegate_;
  std::weak_ptr<ui::ImageView> headerImageView_;
  std::weak_ptr<ui::Button> zanBtn_;
  std::weak_ptr<ui::Label> nicknameLabel_;
  std::weak_ptr<ui::Label> commentLabel_;
  std::weak_ptr<ui::View> line_;
};

// One reply: head image, nickname and text; in a reply to a reply the
// answered name and its colon are grey. Main thread only.
class RelaxCommentCell : public BaseTableViewCell {
  UI_CLASS(RelaxCommentCell, BaseTableViewCell)

 public:
  static std::string cellIdentifier() { return "RelaxCommentCell"; }

  RelaxCommentCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

  const std::shared_ptr<RelaxCommentReply>& model() const { return model_; }
  void setModel(std::shared_ptr<RelaxCommentReply> model);

  std::shared_ptr<ui::ImageView> headerImageView() const { return headerImageView_.lock(); }
  std::shared_ptr<ui::Label> nicknameLabel() const { return nicknameLabel_.lock(); }
  std::shared_ptr<ui::Label> commentLabel() const { return commentLabel_.lock(); }

 private:
  void build();

  std::shared_ptr<RelaxCommentReply> model_;
  std::weak_ptr<ui::ImageView> headerImageView_;
  std::weak_ptr<ui::Label> nicknameLabel_;
  std::weak_ptr<ui::Label> commentLabel_;
};

// Under a comment's replies: the button that offers the remaining replies
// or folds them again, and the separator. Main thread only.
class RelaxCommentSectionFooter : public ui::TableViewHeaderFooterView {
  UI_CLASS(RelaxCommentSectionFooter, TableViewHeaderFooterView)

 public:
  static constexpr const char* kFoldTitle = "收起评论";
  static constexpr const char* kRemainingFormat = "查看剩余%@条评论";

  static std::string footerIdentifier() { return "RelaxCommentSectionFooter"; }
  static std::shared_ptr<RelaxCommentSectionFooter> dequeueReusableHeaderFooterViewWithTableView(ui::TableView& table);

  explicit RelaxCommentSectionFooter(std::string reuseIdentifier = footerIdentifier());

  const std::shared_ptr<RelaxComment>& model() const { return model_; }
  // Null hides everything.
  void setModel(std::shared_ptr<RelaxComment> model);
  long section() const { return section_; }
  void setSection(long section) { section_ = section; }
  std::shared_ptr<RelaxCommentSectionFooterDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<RelaxCommentSectionFooterDelegate>& delegate) { delegate_ = delegate; }
  std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }
  void setTableView(const std::shared_ptr<ui::TableView>& table) { tableView_ = table; }

  void setfooterBtnSelected(bool selected);
  void footerBtnClick();
  // The replies not shown while folded.
  static std::int64_t remainingReplies(const RelaxComment& comment);

  std::shared_ptr<RVX_Button> footerBtn() const { return footerBtn_.lock(); }
  std::shared_ptr<ui::View> line() const { return line_.lock(); }

 private:
  void build();
  void reloadTable() const;

  std::shared_ptr<RelaxComment> model_;
  long section_ = 0;
  std::weak_ptr<RelaxCommentSectionFooterDelegate> delegate_;
  std::weak_ptr<ui::TableView> tableView_;
  std::weak_ptr<RVX_Button> footerBtn_;
  std::weak_ptr<ui::View> line_;
};
