#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/rows/CommentFrameModel.h"
#include "models/community/RelaxComments.h"

// The layout of one comment (a section of the comments table) or one reply
// (a row): the frames of its views, the heights the table asks for and, for
// a comment, the fold state of its replies. Computed once per model object
// and kept with it; the layout refers back to its model without owning it.
class RelaxCommentFrameModel : public CommentFrameModel {
 public:
  // Fold states: besides none, folded and unfolded, one or two replies all shown.
  static constexpr unsigned kAllShown = 1;

  static std::shared_ptr<RelaxCommentFrameModel> frameModelWithModel(const QModelPtr& model);

  // A comment or a reply; anything else is ignored.
  void setModel(const QModelPtr& model);
  void setCommentModel(RelaxComment* comment);
  void setReplyModel(RelaxCommentReply* reply);
  RelaxComment* commentModel() const { return commentModel_; }
  RelaxCommentReply* replyModel() const { return replyModel_; }

  // Reply rows shown: 2 while folded with every reply loaded, else the replies held.
  std::int64_t rowNumber() const;
  // After a reply was added here (already inserted and counted).
  void resetSectionType();

  // The measure of a comment's or reply's text.
  static double textHeight(const std::string& text, double width);

 private:
  RelaxComment* commentModel_ = nullptr;
  RelaxCommentReply* replyModel_ = nullptr;
};

// What the comments table keeps with a comment: its layout and whether it is
// an item of the hot list. Never part of the record's JSON.
namespace RelaxCommentExtension {
std::shared_ptr<RelaxCommentFrameModel> frameModel(RelaxComment& comment);
void setFrameModel(RelaxComment& comment, std::shared_ptr<RelaxCommentFrameModel> frameModel);
bool isHot(const RelaxComment& comment);
void setIsHot(RelaxComment& comment, bool hot);
void resetFrameModelSectionType(RelaxComment& comment);
// Replies held and replies counted by the server, each 0 when absent.
std::int64_t repliesHeld(const RelaxComment& comment);
std::int64_t replyTotal(const RelaxComment& comment);
// The reply list, made empty first when the comment has none.
RelaxCommentReplyList& replyList(RelaxComment& comment);
}  // namespace RelaxCommentExtension

namespace RelaxCommentReplyExtension {
std::shared_ptr<RelaxCommentFrameModel> frameModel(RelaxCommentReply& reply);
void setFrameModel(RelaxCommentReply& reply, std::shared_ptr<RelaxCommentFrameModel> frameModel);
// The reply's text, or "回复name: text" for a reply to another reply.
std::string showContent(const RelaxCommentReply& reply);
// Whether it answers another reply.
bool answersReply(const RelaxCommentReply& reply);
}  // namespace RelaxCommentReplyExtension
