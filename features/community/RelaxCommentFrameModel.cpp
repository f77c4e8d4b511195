/*
 * Computes the layout and fold state of a comment or reply and attaches them to the record itself.
 * The frameModel functions create a layout on first request, which measures the text at the screen
 * width, and return that same object afterwards. The record owns its layout while the layout
 * points back with a raw pointer, so a layout kept elsewhere must not be used to reach a record
 * that is gone. Row count and fold state both come from comparing the replies held with the
 * server's total.
 */
#include "features/community/RelaxCommentFrameModel.h"

#include <limits>

#include "app/utils/StringExtension.h"
#include "platform/ui/Font.h"
#include "platform/ui/Screen.h"

namespace {

// Either field may be set first: setIsHot can create the companion while frameModel is still null.
struct CommentCompanion {
  std::shared_ptr<RelaxCommentFrameModel> frameModel;
  bool isHot = false;
};

struct ReplyCompanion {
  std::shared_ptr<RelaxCommentFrameModel> frameModel;
};

double screenWidth() { return ui::Screen::bounds().width(); }

}  // namespace

// The new layout is not attached to the record; that takes setFrameModel. The caller must keep the
// model alive, as just a raw pointer to it is stored.
std::shared_ptr<RelaxCommentFrameModel> RelaxCommentFrameModel::frameModelWithModel(const QModelPtr& model) {
  auto frame = std::make_shared<RelaxCommentFrameModel>();
  frame->setModel(model);
  return frame;
}

// A null model or one of another type matches neither cast and leaves the layout as it was.
void RelaxCommentFrameModel::setModel(const QModelPtr& model) {
  if (auto comment = std::dynamic_pointer_cast<RelaxComment>(model)) {
    setCommentModel(comment.get());
  } else if (auto reply = std::dynamic_pointer_cast<RelaxCommentReply>(model)) {
    setReplyModel(reply.get());
  }
}

// Empty text takes no height and is not measured. The unlimited height lets long text wrap at
// `width` without being cut.
double RelaxCommentFrameModel::textHeight(const std::string& text, double width) {
  if (text.empty()) return 0;
  return StringMeasure::autoLine(text, ui::Font::systemFont(12), {width, std::numeric_limits<double>::max()}).height;
}

void RelaxCommentFrameModel::setCommentModel(RelaxComment* comment) {
  commentModel_ = comment;
  // At most one of the two back pointers is set, which is how rowNumber() and resetSectionType()
  // recognise a comment.
  replyModel_ = nullptr;
  if (!comment) return;
  const double width = screenWidth();
  const std::int64_t total = RelaxCommentExtension::replyTotal(*comment);
  // Decided by the server's total, not by the replies held: 0 gives kNoReplies, 1 or 2 kAllShown,
  // and 3 or more kFolded, since two rows then leave something to unfold.
  setSectionType(total >= 3 ? kFolded : total >= 1 ? kAllShown : kNoReplies);
  const std::string content = comment->hasContent() ? comment->getContent() : std::string();
  layoutComment(width, content, &textHeight, {width - 80, 0, 80, 36});
}

void RelaxCommentFrameModel::setReplyModel(RelaxCommentReply* reply) {
  replyModel_ = reply;
  commentModel_ = nullptr;
  if (!reply) return;
  // Measures the text with its "回复name: " prefix, because the cell shows it that way.
  layoutReply(screenWidth(), RelaxCommentReplyExtension::showContent(*reply), &textHeight);
}

std::int64_t RelaxCommentFrameModel::rowNumber() const {
  if (!commentModel_) return 0;
  const std::int64_t held = RelaxCommentExtension::repliesHeld(*commentModel_);
  const std::int64_t total = RelaxCommentExtension::replyTotal(*commentModel_);
  // Folded with 5 held of 5 gives 2 rows; folded with 3 held of 5 gives 3, since the rest are not
  // loaded; unfolded with 5 held gives 5.
  return sectionType() == kFolded && held == total ? kFoldedRows : held;
}

void RelaxCommentFrameModel::resetSectionType() {
  if (!commentModel_) return;
  CommentFrameModel::resetSectionType(RelaxCommentExtension::repliesHeld(*commentModel_),
                                      RelaxCommentExtension::replyTotal(*commentModel_));
}

namespace RelaxCommentExtension {

std::shared_ptr<RelaxCommentFrameModel> frameModel(RelaxComment& comment) {
  auto& companion = comment.extension<CommentCompanion>();
  // Later changes to the comment's text do not update an existing layout. Storing null through
  // setFrameModel makes the next call compute a new one.
  if (!companion.frameModel) {
    companion.frameModel = std::make_shared<RelaxCommentFrameModel>();
    companion.frameModel->setCommentModel(&comment);
  }
  return companion.frameModel;
}

void setFrameModel(RelaxComment& comment, std::shared_ptr<RelaxCommentFrameModel> frameModel) {
  comment.extension<CommentCompanion>().frameModel = std::move(frameModel);
}

bool isHot(const RelaxComment& comment) {
  // The lookup does not create a companion, so a comment without one simply counts as not hot.
  const auto* companion = comment.findExtension<CommentCompanion>();
  return companion && companion->isHot;
}

void setIsHot(RelaxComment& comment, bool hot) { comment.extension<CommentCompanion>().isHot = hot; }

void resetFrameModelSectionType(RelaxComment& comment) { frameModel(comment)->resetSectionType(); }

std::int64_t repliesHeld(const RelaxComment& comment) {
  return comment.hasSubRelaxReplyList() ? static_cast<std::int64_t>(comment.getSubRelaxReplyList()->size()) : 0;
}

std::int64_t replyTotal(const RelaxComment& comment) { return comment.hasReplyTotal() ? comment.getReplyTotal() : 0; }

// The reference points into the comment's current list, so it must not be kept after that list is
// replaced.
RelaxCommentReplyList& replyList(RelaxComment& comment) {
  if (!comment.hasSubRelaxReplyList()) comment.setSubRelaxReplyList(std::make_shared<RelaxCommentReplyList>());
  return *comment.getSubRelaxReplyList();
}

}  // namespace RelaxCommentExtension

namespace RelaxCommentReplyExtension {

std::shared_ptr<RelaxCommentFrameModel> frameModel(RelaxCommentReply& reply) {
  auto& companion = reply.extension<ReplyCompanion>();
  if (!companion.frameModel) {
    companion.frameModel = std::make_shared<RelaxCommentFrameModel>();
    companion.frameModel->setReplyModel(&reply);
  }
  return companion.frameModel;
}

void setFrameModel(RelaxCommentReply& reply, std::shared_ptr<RelaxCommentFrameModel> frameModel) {
  reply.extension<ReplyCompanion>().frameModel = std::move(frameModel);
}

// A parent id that is absent or 0 means the reply answers the comment itself.
bool answersReply(const RelaxCommentReply& reply) { return reply.hasReplyParentId() && reply.getReplyParentId() != 0; }

std::string showContent(const RelaxCommentReply& reply) {
  const std::string content = reply.hasContent() ? reply.getContent() : std::string();
  if (!answersReply(reply)) return content;
  const std::string name = reply.hasReplyUserName() ? reply.getReplyUserName() : std::string();
  // RelaxCommentCell colours the name by its position here, so the two-unit prefix and the colon
  // right after the name must change together with it.
  return "回复" + name + ": " + content;
}

}  // namespace RelaxCommentReplyExtension
