#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/base/BaseTableViewCell.h"
#include "app/rows/CommentFrameModel.h"
#include "app/views/RVX_Button.h"
#include "models/community/WritingArticles.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

class CommentBarrageAttributeModel;

// Every frame and height of one comment (a section header) or one reply (a
// row), computed once for the screen width of that moment, and the fold
// state of a comment's section.
class CompositionCommentFrameModel : public CommentFrameModel {
 public:
  // Section states: no replies, one or two shown, folded, unfolded.
  static constexpr unsigned kFew = 1;

  static std::shared_ptr<CompositionCommentFrameModel> frameModelWithModel(const QModelPtr& model);
  // A comment or a reply; anything else is ignored.
  void setModel(const QModelPtr& model);
  void setCommentModel(const std::shared_ptr<TqnArticleSkillComment>& comment);
  void setReplyModel(const std::shared_ptr<TqnArticleSkillCommentReply>& reply);
  // After the user added a reply; the header's frames stay.
  void resetSectionType();

  std::shared_ptr<TqnArticleSkillComment> commentModel() const { return comment_.lock(); }
  std::shared_ptr<TqnArticleSkillCommentReply> replyModel() const { return reply_.lock(); }
  // The rows shown: the loaded replies, or the first two of a folded section
  // whose replies are all loaded.
  int rowNumber() const;
  void setRowNumber(int) {}

 private:
  std::weak_ptr<TqnArticleSkillComment> comment_;
  std::weak_ptr<TqnArticleSkillCommentReply> reply_;
};

// What the composition screens keep on a comment or reply beside its fields
// (never sent): its frames and its barrage timing, made on first read.
struct TqnCompositionCommentState {
  std::shared_ptr<CompositionCommentFrameModel> frameModel;
  std::shared_ptr<CommentBarrageAttributeModel> barrageModel;
};

namespace TqnArticleSkillCommentExtension {

const std::shared_ptr<CompositionCommentFrameModel>& frameModel(
    const std::shared_ptr<TqnArticleSkillComment>& comment);
void setFrameModel(TqnArticleSkillComment& comment, std::shared_ptr<CompositionCommentFrameModel> frameModel);
const std::shared_ptr<CompositionCommentFrameModel>& frameModel(
    const std::shared_ptr<TqnArticleSkillCommentReply>& reply);
void resetFrameModelSectionType(const std::shared_ptr<TqnArticleSkillComment>& comment);
const std::shared_ptr<CommentBarrageAttributeModel>& barrageModel(
    const std::shared_ptr<TqnArticleSkillComment>& comment);
void setBarrageModel(TqnArticleSkillComment& comment, std::shared_ptr<CommentBarrageAttributeModel> model);
// The content, or "回复%@: %@" with the replied user's name for a reply to a reply.
std::string showContent(const TqnArticleSkillCommentReply& reply);

// The loaded replies (0 without a list) and the total.
std::int64_t loadedReplies(const TqnArticleSkillComment& comment);
std::int64_t replyTotal(const TqnArticleSkillComment& comment);
std::shared_ptr<TqnArticleSkillCommentReply> replyAt(const TqnArticleSkillComment& comment,
                                                     std::int64_t index);

}  // namespace TqnArticleSkillCommentExtension

class CompositionCommentSectionHeader;
class CompositionCommentSectionFooter;

class CompositionCommentSectionHeaderDelegate {
 public:
  virtual ~CompositionCommentSectionHeaderDelegate() = default;
  virtual void compositionCommentSectionHeaderDidSelect(CompositionCommentSectionHeader& header) {
    (void)header;
  }
  virtual void compositionCommentSectionHeaderDidClickZanButton(CompositionCommentSectionHeader& header,
                                                                std::function<void()> completion) {
    (void)header;
    (void)completion;
  }
};

class CompositionCommentSectionFooterDelegate {
 public:
  virtual ~CompositionCommentSectionFooterDelegate() = default;
  // Loads every reply of the footer's comment, then calls the completion.
  virtual void compositionCommentSectionFooterDidClick(CompositionCommentSectionFooter& footer,
                                                       std::function<void()> completion) {
    (void)footer;
    (void)completion;
  }
};

// A comment: head, nickname, praise button with its count, the text and a
// hairline. A tap anywhere opens the screen's menu for it. Main thread only.
class CompositionCommentSectionHeader : public ui::TableViewHeaderFooterView {
  UI_CLASS(CompositionCommentSectionHeader, TableViewHeaderFooterView)

 public:
  static std::string headerIdentifier() { return "CompositionCommentSectionHeader"; }
  static std::shared_ptr<CompositionCommentSectionHeader> dequeueReusableHeaderFooterViewWithTableView(
      ui::TableView& tableView);

  CompositionCommentSectionHeader();

  void setModel(std::shared_ptr<TqnArticleSkillComment> model);
  const std::shared_ptr<TqnArticleSkillComment>& model() const { return model_; }
  void setZanBtnData();
  void tapGesture();
  void zanBtnClick();

  int section() const { return section_; }
  void setSection(int section) { section_ = section; }
  void setDelegate(std::weak_ptr<CompositionCommentSectionHeaderDelegate> d) { delegate_ = std::move(d); }

  const std::shared_ptr<ui::ImageView>& headerImageView() const { return headerImageView_; }
  const std::shared_ptr<ui::Label>& nicknameLabel() const { return nicknameLabel_; }
  const std::shared_ptr<ui::Label>& commentLabel() const { return commentLabel_; }
  const std::shared_ptr<RVX_Button>& zanBtn() const { return zanBtn_; }
  const std::shared_ptr<ui::View>& line() const { return line_; }

 protected:
  void didMoveToSuperview() override;

 private:
  std::shared_ptr<ui::ImageView> headerImageView_;
  std::shared_ptr<ui::Label> nicknameLabel_;
  std::shared_ptr<ui::Label> commentLabel_;
  std::shared_ptr<RVX_Button> zanBtn_;
  std::shared_ptr<ui::View> line_;
  std::shared_ptr<TqnArticleSkillComment> model_;
  std::weak_ptr<CompositionCommentSectionHeaderDelegate> delegate_;
  int section_ = 0;
};

// Folds and unfolds a comment's replies: "查看剩余%@条评论" or "收起评论".
class CompositionCommentSectionFooter : public ui::TableViewHeaderFooterView {
  UI_CLASS(CompositionCommentSectionFooter, TableViewHeaderFooterView)

 public:
  static std::string footerIdentifier() { return "CompositionCommentSectionFooter"; }
  static std::shared_ptr<CompositionCommentSectionFooter> dequeueReusableHeaderFooterViewWithTableView(
      ui::TableView& tableView);

  CompositionCommentSectionFooter();

  void setModel(std::shared_ptr<TqnArticleSkillComment> model);
  const std::shared_ptr<TqnArticleSkillComment>& model() const { return model_; }
  void setfooterBtnSelected(bool selected);
  void footerBtnClick();

  int section() const { return section_; }
  void setSection(int section) { section_ = section; }
  void setDelegate(std::weak_ptr<CompositionCommentSectionFooterDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }
  void setTableView(const std::shared_ptr<ui::TableView>& table) { tableView_ = table; }

  const std::shared_ptr<RVX_Button>& footerBtn() const { return footerBtn_; }
  const std::shared_ptr<ui::View>& line() const { return line_; }

 private:
  void reload();

  std::shared_ptr<RVX_Button> footerBtn_;
  std::shared_ptr<ui::View> line_;
  std::weak_ptr<ui::TableView> tableView_;
  std::shared_ptr<TqnArticleSkillComment> model_;
  std::weak_ptr<CompositionCommentSectionFooterDelegate> delegate_;
  int section_ = 0;
};

// A reply: head, nickname and the text, the replied user's name coloured.
class CompositionCommentCell : public BaseTableViewCell {
  UI_CLASS(CompositionCommentCell, BaseTableViewCell)

 public:
  CompositionCommentCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
  static std::string cellIdentifier() { return "CompositionCommentCell"; }

  void setModel(std::shared_ptr<TqnArticleSkillCommentReply> model);
  const std::shared_ptr<TqnArticleSkillCommentReply>& model() const { return model_; }

  const std::shared_ptr<ui::ImageView>& headerImageView() const { return headerImageView_; }
  const std::shared_ptr<ui::Label>& nicknameLabel() const { return nicknameLabel_; }
  const std::shared_ptr<ui::Label>& commentLabel() const { return commentLabel_; }

 private:
  std::shared_ptr<ui::ImageView> headerImageView_;
  std::shared_ptr<ui::Label> nicknameLabel_;
  std::shared_ptr<ui::Label> commentLabel_;
  std::shared_ptr<TqnArticleSkillCommentReply> model_;
};
