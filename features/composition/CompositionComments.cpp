/*
 * Shows comments and their replies as table sections: a header for the comment, a row per reply,
 * and a footer that folds or unfolds the replies. Frames and fold state live in a frame model
 * cached on the record itself, so header, footer and row views can be reused while the state stays
 * with the comment. The views take their frames from that model in setModel. A footer click
 * changes the section type before the table reloads, because rowNumber and the footer's setModel
 * answer from it. Praising and loading go to weakly held delegates, which report back through a
 * completion.
 */
#include "features/composition/CompositionComments.h"

#include <cfloat>
#include <cmath>
#include <limits>

#include "app/utils/StringExtension.h"
#include "features/composition/CompositionBarrage.h"
#include "features/composition/CompositionStyle.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Screen.h"

using CompositionStyle::grey;
using CompositionStyle::rgb;

namespace {

// Measures wrapped text at a fixed width with practically no height limit. The 12-point font must
// match the one in makeText and in the reply row's attributes, or the computed frames no longer
// fit the text drawn.
double textHeight(const std::string& text, double width) {
  constexpr double kUnbounded = static_cast<double>(std::numeric_limits<float>::max());
  return StringMeasure::autoLine(text, ui::Font::systemFont(12), {width, kUnbounded}).height;
}

std::shared_ptr<ui::ImageView> makeHead() {
  auto head = std::make_shared<ui::ImageView>();
  // Half of 31, so a head 31 points square becomes a circle; clipping is what cuts the image to
  // that shape.
  head->setCornerRadius(15.5);
  head->setClipsToBounds(true);
  return head;
}

std::shared_ptr<ui::Label> makeNickname() {
  auto label = std::make_shared<ui::Label>();
  label->setFont(ui::Font::systemFont(11));
  label->setTextColor(grey(153));
  return label;
}

std::shared_ptr<ui::Label> makeText() {
  auto label = std::make_shared<ui::Label>();
  label->setFont(ui::Font::systemFont(12));
  label->setTextColor(grey(51));
  label->setNumberOfLines(0);
  return label;
}

}  // namespace

// ---- frames ----

std::shared_ptr<CompositionCommentFrameModel> CompositionCommentFrameModel::frameModelWithModel(
    const QModelPtr& model) {
  auto frame = std::make_shared<CompositionCommentFrameModel>();
  frame->setModel(model);
  return frame;
}

// A null model matches neither cast, so the frame model is then left as it was.
void CompositionCommentFrameModel::setModel(const QModelPtr& model) {
  if (auto comment = std::dynamic_pointer_cast<TqnArticleSkillComment>(model)) {
    setCommentModel(comment);
  } else if (auto reply = std::dynamic_pointer_cast<TqnArticleSkillCommentReply>(model)) {
    setReplyModel(reply);
  }
}

void CompositionCommentFrameModel::setCommentModel(const std::shared_ptr<TqnArticleSkillComment>& comment) {
  // Held weakly because the record owns this frame model through its extension state; a shared
  // reference back would keep both alive for ever.
  comment_ = comment;
  const double s = ui::Screen::size().width;
  const std::int64_t total = TqnArticleSkillCommentExtension::replyTotal(*comment);
  // Decided by the total the record reports, not by the replies loaded: 0 gives no replies, 1 or 2
  // gives few, and 3 or more starts folded even if just two have been loaded.
  setSectionType(total >= 3 ? kFolded : (total != 0 ? kFew : kNoReplies));
  const std::string content = comment->hasContent() ? comment->getContent() : std::string();
  // On a screen 375 wide the rectangle starts at x 295 and reaches the right edge.
  layoutComment(s, content, &textHeight, {s - 80, 12, 80, 12});
}

void CompositionCommentFrameModel::setReplyModel(const std::shared_ptr<TqnArticleSkillCommentReply>& reply) {
  reply_ = reply;
  // Measures the text from showContent, with its reply prefix, because that is what the row draws;
  // measuring the bare content could come out a line short.
  layoutReply(ui::Screen::size().width, TqnArticleSkillCommentExtension::showContent(*reply), &textHeight);
}

// An unfolded section stays unfolded, so the user's choice survives a new reply. In the other
// states the base class picks the type from the loaded and total counts. Nothing happens once the
// comment is gone.
void CompositionCommentFrameModel::resetSectionType() {
  if (sectionType() == kUnfolded) return;
  auto comment = comment_.lock();
  if (!comment) return;
  CommentFrameModel::resetSectionType(TqnArticleSkillCommentExtension::loadedReplies(*comment),
                                      TqnArticleSkillCommentExtension::replyTotal(*comment));
}

int CompositionCommentFrameModel::rowNumber() const {
  auto comment = comment_.lock();
  if (!comment) return 0;
  const std::int64_t c = TqnArticleSkillCommentExtension::loadedReplies(*comment);
  const std::int64_t t = TqnArticleSkillCommentExtension::replyTotal(*comment);
  // Only a folded section with everything loaded has rows to hide: 5 of 5 loaded shows two rows
  // when folded and five when unfolded. With 2 of 5 loaded, the loaded replies are themselves the
  // short list, so all of them are shown.
  if (sectionType() == kFolded && c == t) return static_cast<int>(std::min(kFoldedRows, c));
  return static_cast<int>(c);
}

// ---- the records' companions ----

namespace TqnArticleSkillCommentExtension {

// The frames are computed at the first call and then kept, so later changes to the comment's text
// don't move them. Setting a null frame model makes the next call compute them again, which also
// resets the fold state from the total. The returned reference points into the comment's own
// state, so the comment must outlive its use.
const std::shared_ptr<CompositionCommentFrameModel>& frameModel(
    const std::shared_ptr<TqnArticleSkillComment>& comment) {
  auto& state = comment->extension<TqnCompositionCommentState>();
  if (!state.frameModel) state.frameModel = CompositionCommentFrameModel::frameModelWithModel(comment);
  return state.frameModel;
}

void setFrameModel(TqnArticleSkillComment& comment,
                   std::shared_ptr<CompositionCommentFrameModel> frameModel) {
  comment.extension<TqnCompositionCommentState>().frameModel = std::move(frameModel);
}

const std::shared_ptr<CompositionCommentFrameModel>& frameModel(
    const std::shared_ptr<TqnArticleSkillCommentReply>& reply) {
  auto& state = reply->extension<TqnCompositionCommentState>();
  if (!state.frameModel) state.frameModel = CompositionCommentFrameModel::frameModelWithModel(reply);
  return state.frameModel;
}

void resetFrameModelSectionType(const std::shared_ptr<TqnArticleSkillComment>& comment) {
  frameModel(comment)->resetSectionType();
}

// Made at the first read and kept on the comment like the frame model; setting null makes the next
// read build a new one.
const std::shared_ptr<CommentBarrageAttributeModel>& barrageModel(
    const std::shared_ptr<TqnArticleSkillComment>& comment) {
  auto& state = comment->extension<TqnCompositionCommentState>();
  if (!state.barrageModel)
    state.barrageModel = CommentBarrageAttributeModel::barrageAttributeModelWithCommentModel(comment);
  return state.barrageModel;
}

void setBarrageModel(TqnArticleSkillComment& comment, std::shared_ptr<CommentBarrageAttributeModel> model) {
  comment.extension<TqnCompositionCommentState>().barrageModel = std::move(model);
}

// A ReplyParentId of 0 marks a direct reply and gives the bare content. Otherwise a reply "好" to
// the user "小明" becomes "回复小明: 好". CompositionCommentCell::setModel colours the name by its
// position in this text, so a change to the prefix must be made there as well.
std::string showContent(const TqnArticleSkillCommentReply& reply) {
  const std::string content = reply.hasContent() ? reply.getContent() : std::string();
  if (TQN_NUMBER(reply, ReplyParentId) == 0) return content;
  return "回复" + (reply.hasReplyUserName() ? reply.getReplyUserName() : std::string()) + ": " + content;
}

std::int64_t loadedReplies(const TqnArticleSkillComment& comment) {
  // The field can be present and still hold a null list, hence both checks.
  if (!comment.hasSubCommentReplyList() || !comment.getSubCommentReplyList()) return 0;
  return static_cast<std::int64_t>(comment.getSubCommentReplyList()->size());
}

std::int64_t replyTotal(const TqnArticleSkillComment& comment) { return TQN_NUMBER(comment, ReplyTotal); }

std::shared_ptr<TqnArticleSkillCommentReply> replyAt(const TqnArticleSkillComment& comment,
                                                     std::int64_t index) {
  // The range is checked while the index is still signed; a negative one cast to size_t would turn
  // into a huge position.
  if (index < 0 || index >= loadedReplies(comment)) return nullptr;
  return comment.getSubCommentReplyList()->item(static_cast<std::size_t>(index));
}

}  // namespace TqnArticleSkillCommentExtension

// ---- header ----

std::shared_ptr<CompositionCommentSectionHeader>
CompositionCommentSectionHeader::dequeueReusableHeaderFooterViewWithTableView(ui::TableView& tableView) {
  // Section, delegate and model are not set here, so the caller must give them to new and reused
  // headers alike, or a reused one keeps those of its former section.
  if (auto header = std::dynamic_pointer_cast<CompositionCommentSectionHeader>(
          tableView.dequeueReusableHeaderFooterView(headerIdentifier()))) {
    return header;
  }
  return std::make_shared<CompositionCommentSectionHeader>();
}

CompositionCommentSectionHeader::CompositionCommentSectionHeader()
    : ui::TableViewHeaderFooterView(headerIdentifier()) {
  setBackgroundColor(ui::Color::white());
  headerImageView_ = makeHead();
  nicknameLabel_ = makeNickname();
  zanBtn_ = std::make_shared<RVX_Button>();
  zanBtn_->setAdjustsImageWhenHighlighted(false);
  zanBtn_->titleLabel()->setFont(ui::Font::systemFont(11));
  zanBtn_->titleLabel()->setTextAlignment(ui::TextAlignment::Right);
  zanBtn_->setTitleColor(CompositionStyle::red());
  zanBtn_->setImage(ui::Image::named("comp_detail_zan_n"));
  zanBtn_->setImage(ui::Image::named("comp_detail_zan_s"), ui::ControlState::Selected);
  // On a button 80 wide these insets leave 80 - 50 - 18 = 12 points for the icon, and the title
  // insets leave 46 for the count to its left.
  zanBtn_->setImageEdgeInsets({0, 50, 0, 18});
  zanBtn_->setTitleEdgeInsets({0, 0, 0, 34});
  // The header owns the button, so the handler takes a plain this: a shared reference would form a
  // cycle, and weak_from_this is still empty inside a constructor.
  zanBtn_->addTarget([this](ui::Control&) { zanBtnClick(); }, ui::ControlEvent::TouchUpInside);
  commentLabel_ = makeText();
  line_ = std::make_shared<ui::View>();
  line_->setBackgroundColor(grey(233));
  for (const auto& v :
       {std::static_pointer_cast<ui::View>(headerImageView_),
        std::static_pointer_cast<ui::View>(nicknameLabel_), std::static_pointer_cast<ui::View>(zanBtn_),
        std::static_pointer_cast<ui::View>(commentLabel_), line_}) {
    contentView()->addSubview(v);
  }
}

void CompositionCommentSectionHeader::didMoveToSuperview() {
  // A view's recognisers need its shared owner, so the tap comes once the header is placed.
  if (!superview() || !gestureRecognizers().empty()) return;
  // The view owns the recogniser, so its handler holds the view weakly to avoid a cycle. The check
  // above for existing recognisers keeps a header that is placed repeatedly from collecting
  // several taps.
  std::weak_ptr<ui::View> weak = weak_from_this();
  addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& recognizer) {
    auto self = std::static_pointer_cast<CompositionCommentSectionHeader>(weak.lock());
    if (self && recognizer.state() == ui::GestureRecognizer::State::Recognized) self->tapGesture();
  }));
}

void CompositionCommentSectionHeader::setModel(std::shared_ptr<TqnArticleSkillComment> model) {
  model_ = std::move(model);
  // With a null model the old texts and frames stay on screen; only the stored record is dropped.
  if (!model_) return;
  CompositionStyle::setHeadImage(
      *headerImageView_, model_->hasHeadPortrait() ? std::optional(model_->getHeadPortrait()) : std::nullopt);
  setZanBtnData();
  nicknameLabel_->setText(model_->hasNickname() ? model_->getNickname() : std::string());
  commentLabel_->setText(model_->hasContent() ? model_->getContent() : std::string());
  const auto& frame = TqnArticleSkillCommentExtension::frameModel(model_);
  headerImageView_->setFrame(frame->headerF());
  nicknameLabel_->setFrame(frame->nicknameF());
  zanBtn_->setFrame(frame->zanF());
  commentLabel_->setFrame(frame->commentF());
  line_->setFrame(frame->lineF());
}

void CompositionCommentSectionHeader::setZanBtnData() {
  if (!model_) return;
  const std::int64_t praise = TQN_NUMBER(*model_, PraiseNum);
  // A count of 0 shows no number, just the icon. The selected state set next also acts as the lock
  // that zanBtnClick checks.
  zanBtn_->setTitle(praise >= 1 ? std::to_string(praise) : std::string());
  zanBtn_->setSelected(TQN_NUMBER(*model_, PraiseFlag) == 1);
}

void CompositionCommentSectionHeader::tapGesture() {
  if (auto d = delegate_.lock()) d->compositionCommentSectionHeaderDidSelect(*this);
}

// Nothing changes on the click itself: the delegate gets the request, and the flag and count move
// only when it calls the completion. A count of 4 then becomes 5 and the button turns selected,
// which stops further praise. Without a delegate the click has no effect.
void CompositionCommentSectionHeader::zanBtnClick() {
  if (zanBtn_->isSelected()) return;
  auto d = delegate_.lock();
  if (!d) return;
  std::weak_ptr<ui::View> weak = weak_from_this();
  std::weak_ptr<TqnArticleSkillComment> comment = model_;
  d->compositionCommentSectionHeaderDidClickZanButton(*this, [weak, comment] {
    auto praised = comment.lock();
    if (!praised) return;
    praised->setPraiseFlag(1);
    praised->setPraiseNum(TQN_NUMBER(*praised, PraiseNum) + 1);
    auto self = std::static_pointer_cast<CompositionCommentSectionHeader>(weak.lock());
    // By now the header may be showing another comment. The praised record is updated either way,
    // but the button is redrawn only if it still belongs to that record.
    if (self && self->model_ == praised) self->setZanBtnData();
  });
}

// ---- footer ----

std::shared_ptr<CompositionCommentSectionFooter>
CompositionCommentSectionFooter::dequeueReusableHeaderFooterViewWithTableView(ui::TableView& tableView) {
  if (auto footer = std::dynamic_pointer_cast<CompositionCommentSectionFooter>(
          tableView.dequeueReusableHeaderFooterView(footerIdentifier()))) {
    return footer;
  }
  auto footer = std::make_shared<CompositionCommentSectionFooter>();
  // Only a new footer is given its table; a reused one keeps the table it was created for. The
  // footer needs it to reload after a fold.
  footer->setTableView(std::static_pointer_cast<ui::TableView>(tableView.shared_from_this()));
  return footer;
}

CompositionCommentSectionFooter::CompositionCommentSectionFooter()
    : ui::TableViewHeaderFooterView(footerIdentifier()) {
  setBackgroundColor(ui::Color::white());
  footerBtn_ = std::make_shared<RVX_Button>();
  footerBtn_->setAdjustsImageWhenHighlighted(false);
  footerBtn_->titleLabel()->setFont(ui::Font::systemFont(12));
  footerBtn_->titleLabel()->setTextAlignment(ui::TextAlignment::Right);
  footerBtn_->setTitleColor(grey(153));
  footerBtn_->setTitle("收起评论", ui::ControlState::Selected);
  footerBtn_->setImage(ui::Image::named("comp_arrow_n"));
  // On the 150-point button set in setModel this leaves 8 points at the right for the arrow, and
  // the title insets leave 137 for the text.
  footerBtn_->setImageEdgeInsets({0, 142, 0, 0});
  footerBtn_->setTitleEdgeInsets({0, 0, 0, 13});
  footerBtn_->addTarget([this](ui::Control&) { footerBtnClick(); }, ui::ControlEvent::TouchUpInside);
  line_ = std::make_shared<ui::View>();
  line_->setBackgroundColor(grey(233));
  contentView()->addSubview(footerBtn_);
  contentView()->addSubview(line_);
}

void CompositionCommentSectionFooter::setfooterBtnSelected(bool selected) {
  footerBtn_->setSelected(selected);
  // Half a turn makes the arrow point the other way while the replies are unfolded. The identity
  // must be set explicitly, since a reused footer may still carry the rotation.
  footerBtn_->imageView()->setTransform(selected ? ui::AffineTransform::rotation(M_PI)
                                                 : ui::AffineTransform::identity());
}

void CompositionCommentSectionFooter::setModel(std::shared_ptr<TqnArticleSkillComment> model) {
  model_ = std::move(model);
  if (!model_) return;
  const auto& frame = TqnArticleSkillCommentExtension::frameModel(model_);
  const unsigned type = frame->sectionType();
  // Each branch sets the hidden flags it depends on, because a reused footer brings those of its
  // former section. No replies hides everything, few leaves just the line, and the other states
  // show the button too.
  if (type == CompositionCommentFrameModel::kNoReplies) {
    line_->setHidden(true);
    footerBtn_->setHidden(true);
    return;
  }
  line_->setHidden(false);
  if (type == CompositionCommentFrameModel::kFew) {
    footerBtn_->setHidden(true);
  } else {
    const std::int64_t c = TqnArticleSkillCommentExtension::loadedReplies(*model_);
    const std::int64_t t = TqnArticleSkillCommentExtension::replyTotal(*model_);
    // Counts the replies not on screen when folded. With all 10 loaded, two rows remain visible,
    // so 10 - 2 = 8; with 3 of 10 loaded, those three are visible, so 10 - 3 = 7. The 2 must agree
    // with the folded row count in rowNumber. An unfolded section shows the selected title
    // instead.
    footerBtn_->setTitle("查看剩余" + std::to_string(c == t ? t - 2 : t - c) + "条评论");
    footerBtn_->setHidden(false);
    footerBtn_->setFrame({ui::Screen::size().width - 168, 0, 150, frame->footerHeight()});
    setfooterBtnSelected(type == CompositionCommentFrameModel::kUnfolded);
  }
  const double pixel = ui::Screen::pixel();
  // The line runs from 45 to 18 points short of the right edge, where the button ends too.
  // Rounding down puts it on a whole point: a height of 30 and a pixel of 0.5 give 29.
  line_->setFrame({45, std::floor(frame->footerHeight() - pixel), ui::Screen::size().width - 63, pixel});
}

void CompositionCommentSectionFooter::reload() {
  if (auto table = tableView_.lock()) table->reloadData();
}

// Unfolded becomes folded, and folded becomes unfolded at once if every reply is loaded. If some
// are missing, the delegate is asked first and the section stays folded until the completion runs,
// so a load that never completes leaves it as it was.
void CompositionCommentSectionFooter::footerBtnClick() {
  if (!model_) return;
  const auto frame = TqnArticleSkillCommentExtension::frameModel(model_);
  const std::int64_t c = TqnArticleSkillCommentExtension::loadedReplies(*model_);
  const std::int64_t t = TqnArticleSkillCommentExtension::replyTotal(*model_);
  if (frame->sectionType() == CompositionCommentFrameModel::kUnfolded) {
    frame->setSectionType(CompositionCommentFrameModel::kFolded);
    reload();
  } else if (frame->sectionType() == CompositionCommentFrameModel::kFolded && c != t) {
    auto d = delegate_.lock();
    if (!d) return;
    // Loading may outlast the screen, so the completion keeps neither the frame model nor the
    // table alive, and it works on whichever of them still exists.
    std::weak_ptr<CompositionCommentFrameModel> weakFrame = frame;
    std::weak_ptr<ui::TableView> table = tableView_;
    d->compositionCommentSectionFooterDidClick(*this, [weakFrame, table] {
      if (auto f = weakFrame.lock()) f->setSectionType(CompositionCommentFrameModel::kUnfolded);
      if (auto shown = table.lock()) shown->reloadData();
    });
  } else if (frame->sectionType() == CompositionCommentFrameModel::kFolded) {
    frame->setSectionType(CompositionCommentFrameModel::kUnfolded);
    reload();
  } else {
    reload();
  }
}

// ---- reply row ----

CompositionCommentCell::CompositionCommentCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : BaseTableViewCell(style, std::move(reuseIdentifier)) {
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  headerImageView_ = makeHead();
  nicknameLabel_ = makeNickname();
  commentLabel_ = makeText();
  contentView()->addSubview(headerImageView_);
  contentView()->addSubview(nicknameLabel_);
  contentView()->addSubview(commentLabel_);
}

void CompositionCommentCell::setModel(std::shared_ptr<TqnArticleSkillCommentReply> model) {
  model_ = std::move(model);
  if (!model_) return;
  CompositionStyle::setHeadImage(
      *headerImageView_, model_->hasHeadPortrait() ? std::optional(model_->getHeadPortrait()) : std::nullopt);
  nicknameLabel_->setText(model_->hasNickname() ? model_->getNickname() : std::string());
  ui::TextAttributes base;
  base.font = ui::Font::systemFont(12);
  base.color = grey(51);
  // These attributes replace the label's own look, so font and colour repeat those of makeText.
  ui::AttributedString text(TqnArticleSkillCommentExtension::showContent(*model_), base);
  // Must be the same test as in showContent, since only then does the text start with the prefix.
  if (TQN_NUMBER(*model_, ReplyParentId) != 0) {
    const std::string name = model_->hasReplyUserName() ? model_->getReplyUserName() : std::string();
    ui::TextAttributes coloured;
    coloured.color = nicknameLabel_->textColor();
    // Starts after the two characters of "回复" and covers the name and the colon: "小明" gives start
    // 2 and length 3. Lengths are in UTF-16 units, so an emoji outside the basic plane in a name
    // counts as two.
    text.addAttributes({2, ui::utf16Length(name) + 1}, coloured);
  }
  commentLabel_->setAttributedText(text);
  const auto& frame = TqnArticleSkillCommentExtension::frameModel(model_);
  headerImageView_->setFrame(frame->headerF());
  nicknameLabel_->setFrame(frame->nicknameF());
  commentLabel_->setFrame(frame->commentF());
}
