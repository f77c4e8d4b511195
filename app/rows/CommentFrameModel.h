#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/Geometry.h"

// The frames and heights of one comment (a section header of a comments
// table) or one reply (a row), and the fold state of a comment's section.
// The article and the composition comments lay out alike; each subclass
// knows its records and measures its texts, this class places the views.
class CommentFrameModel {
 public:
  // Fold states; 1 (one or two replies, all shown) is named by the subclasses.
  static constexpr unsigned kNoReplies = 0;
  static constexpr unsigned kFolded = 2;
  static constexpr unsigned kUnfolded = 3;
  // Rows of a folded comment whose replies are all loaded.
  static constexpr std::int64_t kFoldedRows = 2;

  const ui::Rect& headerF() const { return headerF_; }
  const ui::Rect& zanF() const { return zanF_; }
  const ui::Rect& nicknameF() const { return nicknameF_; }
  const ui::Rect& commentF() const { return commentF_; }
  const ui::Rect& lineF() const { return lineF_; }
  double cellHeight() const { return cellHeight_; }
  double headerHeight() const { return headerHeight_; }
  // By the fold state; never 0 (a zero footer takes the table's default):
  // the smallest positive double when nothing shows.
  double footerHeight() const;

  unsigned sectionType() const { return sectionType_; }
  void setSectionType(unsigned type) { sectionType_ = type; }

  // The height of a nickname line.
  static double nicknameHeight();

 protected:
  // The height of a text laid out in the given width.
  using MeasureText = double (*)(const std::string& text, double width);

  // A comment as a section header: the head, the nickname, the praise button
  // at `zan`, the text and the hairline under it.
  void layoutComment(double width, const std::string& content, MeasureText measure, const ui::Rect& zan);
  // A reply as a row, indented under its comment.
  void layoutReply(double width, const std::string& shown, MeasureText measure);
  // The fold state after a reply was added, from the replies held and counted.
  void resetSectionType(std::int64_t held, std::int64_t total);

 private:
  ui::Rect headerF_;
  ui::Rect zanF_;
  ui::Rect nicknameF_;
  ui::Rect commentF_;
  ui::Rect lineF_;
  double cellHeight_ = 0;
  double headerHeight_ = 0;
  unsigned sectionType_ = kNoReplies;
};
