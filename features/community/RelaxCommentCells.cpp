/*
 * Builds and fills the three views of a comment section: the comment's header, a reply row and the
 * footer that folds or unfolds the replies. Subviews are built once per view; setModel then fills
 * them from a record and places them by the layout kept with that record, so a reused view needs
 * setModel again. Views own their record but hold subviews, delegates and the table weakly. A
 * praise, or an unfolding that lacks replies, goes to the delegate with a completion that updates
 * the record. The fold state lives in the layout, so it survives view reuse and reaches the screen
 * by a table reload.
 */
#include "features/community/RelaxCommentCells.h"

#include <cmath>
#include <numbers>

#include "app/base/BaseViewController.h"
#include "app/utils/ImageViewExtension.h"
#include "app/utils/Rgb.h"
#include "features/community/RelaxArticleFields.h"
#include "features/community/RelaxCommentFrameModel.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "services/state/TqnGlobalData.h"

namespace {
const ui::Color kGrey = rgb(153, 153, 153);
const ui::Color kDark = rgb(51, 51, 51);
const ui::Color kRed = rgb(238, 69, 69);
const ui::Color kSeparator = rgb(233, 233, 233);
constexpr const char* kHeadPlaceholder = "common_head_default";

std::shared_ptr<ui::ImageView> headImageView() {
  auto head = std::make_shared<ui::ImageView>();
  head->setCornerRadius(15.5);
  head->setClipsToBounds(true);
  return head;
}

std::shared_ptr<ui::Label> label(double size, const ui::Color& color, int lines) {
  auto text = std::make_shared<ui::Label>();
  text->setFont(ui::Font::systemFont(size));
  text->setTextColor(color);
  text->setNumberOfLines(lines);
  return text;
}

// The head picture of a comment or reply: no address without a head_portrait.
std::optional<std::string> headUrl(bool has, const std::string& portrait) {
  if (!has) return std::nullopt;
  // Without global data the prefix is empty and the portrait string alone becomes the address.
  const auto global = BaseViewController::globalData();
  return (global ? global->serverConfig().urlUserHead() : std::string()) + portrait;
}

// Adds the round head picture and the grey one-line nickname of a comment or reply.
void addAuthorViews(ui::View& content, std::weak_ptr<ui::ImageView>& head, std::weak_ptr<ui::Label>& nickname) {
  // The caller's members are weak, so the content view has to keep both views alive; the local
  // pointers hold them until they are added.
  auto image = headImageView();
  content.addSubview(image);
  head = image;
  auto name = label(11, kGrey, 1);
  content.addSubview(name);
  nickname = name;
}

// The head picture and the nickname of a comment or reply, where its layout puts them.
template <class Record>
void showAuthor(ui::ImageView* head, ui::Label* nickname, const Record& record, const RelaxCommentFrameModel& frame) {
  // Both pointers may be null, because the callers lock weak members just before the call.
  if (head) {
    // Set even when the record has no portrait, since a reused view may still hold another
    // author's picture.
    ImageViewExtension::tqn_setImageWithUrl(
        *head, headUrl(record.hasHeadPortrait(), record.hasHeadPortrait() ? record.getHeadPortrait() : ""),
        kHeadPlaceholder);
    head->setFrame(frame.headerF());
  }
  if (nickname) {
    nickname->setText(RelaxArticleFields::nickname(record));
    nickname->setFrame(frame.nicknameF());
  }
}

// Runs `action` on the view behind `weak` for each tap of `control`, while the view lives.
template <class View>
void onTouchUp(ui::Control& control, const std::weak_ptr<ui::View>& weak, void (View::*action)()) {
  // The control belongs to the view it calls back, so a strong capture here would form a cycle and
  // keep both alive. The cast is unchecked: `weak` must refer to a View, the class that `action`
  // belongs to.
  control.addTarget(
      [weak, action](ui::Control&) {
        if (auto self = std::static_pointer_cast<View>(weak.lock())) (self.get()->*action)();
      },
      ui::ControlEvent::TouchUpInside);
}

}  // namespace

// The header.

std::shared_ptr<RelaxCommentSectionHeader> RelaxCommentSectionHeader::dequeueReusableHeaderFooterViewWithTableView(
    ui::TableView& table) {
  // A null result and a view of another class both fail the cast and lead to a newly built header.
  if (auto header = std::dynamic_pointer_cast<RelaxCommentSectionHeader>(
          table.dequeueReusableHeaderFooterView(headerIdentifier()))) {
    return header;
  }
  auto header = std::make_shared<RelaxCommentSectionHeader>();
  // Kept out of the constructor because build() takes weak_from_this(), which is empty until the
  // shared pointer exists; the tap handlers would then never find their header.
  header->build();
  return header;
}

RelaxCommentSectionHeader::RelaxCommentSectionHeader(std::string reuseIdentifier)
    : ui::TableViewHeaderFooterView(std::move(reuseIdentifier)) {}

void RelaxCommentSectionHeader::build() {
  const auto& content = contentView();
  content->setBackgroundColor(ui::Color::white());
  addAuthorViews(*content, headerImageView_, nicknameLabel_);

  // A plain button: the count sits right of the icon, both kept apart by their insets.
  auto zan = std::make_shared<ui::Button>();
  zan->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Right);
  zan->titleLabel()->setFont(ui::Font::systemFont(11));
  zan->setTitleColor(kGrey);
  zan->setTitleColor(kRed, ui::ControlState::Selected);
  zan->setImage(ui::Image::named("relax_zansmall_g"));
  zan->setImage(ui::Image::named("relax_zansmall_r"), ui::ControlState::Selected);
  zan->setTitleEdgeInsets({0, 0, 0, 10});
  zan->setImageEdgeInsets({0, 0, 0, 15});
  const std::weak_ptr<ui::View> weak = weak_from_this();
  onTouchUp(*zan, weak, &RelaxCommentSectionHeader::zanBtnClick);
  content->addSubview(zan);
  zanBtn_ = zan;

  // Zero lines lets the text wrap freely. The size must stay equal to the font in
  // RelaxCommentFrameModel::textHeight, or the text no longer fits its measured frame.
  auto comment = label(12, kDark, 0);
  content->addSubview(comment);
  commentLabel_ = comment;
  auto separator = std::make_shared<ui::View>();
  separator->setBackgroundColor(kSeparator);
  content->addSubview(separator);
  line_ = separator;

  addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
    if (auto self = std::static_pointer_cast<RelaxCommentSectionHeader>(weak.lock())) self->tapGesture();
  }));
}

// A null model is stored, and the views keep what they last showed.
void RelaxCommentSectionHeader::setModel(std::shared_ptr<RelaxComment> model) {
  model_ = std::move(model);
  if (!model_) return;
  // The first request for a comment computes its layout; later ones return the same object, so
  // scrolling does not measure the text again.
  const auto frame = RelaxCommentExtension::frameModel(*model_);
  showAuthor(headerImageView().get(), nicknameLabel().get(), *model_, *frame);
  // Reads model_, so it has to come after the assignment above.
  setZanBtnData();
  if (auto zan = zanBtn()) zan->setFrame(frame->zanF());
  if (auto comment = commentLabel()) {
    comment->setText(RelaxArticleFields::content(*model_));
    comment->setFrame(frame->commentF());
  }
  if (auto separator = line()) separator->setFrame(frame->lineF());
}

void RelaxCommentSectionHeader::setZanBtnData() {
  auto zan = zanBtn();
  if (!zan || !model_) return;
  const std::int64_t praises = RelaxArticleFields::praiseNum(*model_);
  zan->setTitle(praises < 1 ? std::string() : std::to_string(praises));
  zan->setSelected(RelaxArticleFields::praised(*model_));
}

void RelaxCommentSectionHeader::tapGesture() {
  if (auto listener = delegate()) listener->relaxCommentSectionHeaderDidSelect(*this);
}

void RelaxCommentSectionHeader::zanBtnClick() {
  auto zan = zanBtn();
  // The selected state doubles as "already praised": such a tap ends here, so a praise cannot be
  // taken back from this button.
  if (!zan || zan->isSelected()) return;
  auto listener = delegate();
  if (!listener) return;
  const std::weak_ptr<ui::View> weak = weak_from_this();
  // Nothing changes at the tap itself. The count and colour change when the listener runs the
  // completion, and the weak capture lets a pending request outlive the header.
  listener->relaxCommentSectionHeaderDidClickZanButton(*this, [weak] {
    auto self = std::static_pointer_cast<RelaxCommentSectionHeader>(weak.lock());
    if (!self || !self->model_) return;
    self->model_->setPraiseFlag(1);
    // From 0 praises the button goes from an empty title to "1"; from 4 it goes to "5".
    self->model_->setPraiseNum(RelaxArticleFields::praiseNum(*self->model_) + 1);
    self->setZanBtnData();
  });
}

// The reply row.

RelaxCommentCell::RelaxCommentCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : BaseTableViewCell(style, std::move(reuseIdentifier)) {
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);
}

void RelaxCommentCell::build() {
  const auto& content = contentView();
  addAuthorViews(*content, headerImageView_, nicknameLabel_);
  auto text = label(12, kDark, 0);
  content->addSubview(text);
  commentLabel_ = text;
}

void RelaxCommentCell::setModel(std::shared_ptr<RelaxCommentReply> model) {
  // An expired label means the subviews were not built yet. The test keeps a reused cell from
  // getting a second set on each setModel.
  if (!commentLabel_.lock()) build();
  model_ = std::move(model);
  if (!model_) return;
  const auto frame = RelaxCommentReplyExtension::frameModel(*model_);
  showAuthor(headerImageView().get(), nicknameLabel().get(), *model_, *frame);
  if (auto text = commentLabel()) {
    // This must be the string that setReplyModel measured, in the same 12 point font, for the
    // frame to fit.
    ui::AttributedString shown(RelaxCommentReplyExtension::showContent(*model_),
                               {ui::Font::systemFont(12), kDark});
    if (RelaxCommentReplyExtension::answersReply(*model_)) {
      // The range counts UTF-16 units, not the bytes of the string. For "回复Tom: hi" it starts at 2
      // and has length 3 + 1, which covers "Tom:"; with no name it covers the colon alone.
      const std::string name = model_->hasReplyUserName() ? model_->getReplyUserName() : std::string();
      // "回复" is two units; the name and its colon follow.
      shown.addAttributes({2, ui::utf16Length(name) + 1}, {.color = kGrey});
    }
    text->setAttributedText(shown);
    text->setFrame(frame->commentF());
  }
}

// The footer.

std::shared_ptr<RelaxCommentSectionFooter> RelaxCommentSectionFooter::dequeueReusableHeaderFooterViewWithTableView(
    ui::TableView& table) {
  if (auto footer = std::dynamic_pointer_cast<RelaxCommentSectionFooter>(
          table.dequeueReusableHeaderFooterView(footerIdentifier()))) {
    return footer;
  }
  auto footer = std::make_shared<RelaxCommentSectionFooter>();
  footer->build();
  // Needed by reloadTable(). A footer from the reuse queue already has it, as it came from this
  // same table. shared_from_this() requires the table to be owned by a shared pointer.
  footer->setTableView(std::static_pointer_cast<ui::TableView>(table.shared_from_this()));
  return footer;
}

RelaxCommentSectionFooter::RelaxCommentSectionFooter(std::string reuseIdentifier)
    : ui::TableViewHeaderFooterView(std::move(reuseIdentifier)) {}

void RelaxCommentSectionFooter::build() {
  const auto& content = contentView();
  content->setBackgroundColor(ui::Color::white());
  auto button = std::make_shared<RVX_Button>();
  button->setAdjustsImageWhenHighlighted(false);
  button->titleLabel()->setFont(ui::Font::systemFont(12));
  button->titleLabel()->setTextAlignment(ui::TextAlignment::Right);
  button->setTitleColor(kGrey);
  button->setTitleColor(kGrey, ui::ControlState::Selected);
  // The selected title is fixed, while setModel writes the normal one for each comment; switching
  // the selected flag is then enough to change the text.
  button->setTitle(std::string(kFoldTitle), ui::ControlState::Selected);
  button->setImage(ui::Image::named("comp_arrow_n"));
  // The insets go with the 150 point width that setModel gives the button, so change them
  // together.
  button->setImageEdgeInsets({0, 142, 0, 0});
  button->setTitleEdgeInsets({0, 0, 0, 13});
  onTouchUp(*button, weak_from_this(), &RelaxCommentSectionFooter::footerBtnClick);
  content->addSubview(button);
  footerBtn_ = button;
  auto separator = std::make_shared<ui::View>();
  separator->setBackgroundColor(kSeparator);
  content->addSubview(separator);
  line_ = separator;
}

// With all replies held, the folded section shows kFoldedRows of them, so 5 held of 5 leaves 5 - 2
// = 3. With some still to load, the held ones are all shown, so 2 held of 5 also leaves 3.
std::int64_t RelaxCommentSectionFooter::remainingReplies(const RelaxComment& comment) {
  const std::int64_t held = RelaxCommentExtension::repliesHeld(comment);
  const std::int64_t total = RelaxCommentExtension::replyTotal(comment);
  return held == total ? total - RelaxCommentFrameModel::kFoldedRows : total - held;
}

void RelaxCommentSectionFooter::setModel(std::shared_ptr<RelaxComment> model) {
  model_ = std::move(model);
  auto button = footerBtn();
  auto separator = line();
  if (!button || !separator) return;
  // A null model counts as having no replies, which hides both views and ends the method before
  // model_ is dereferenced below.
  const unsigned state = model_ ? RelaxCommentExtension::frameModel(*model_)->sectionType()
                                : RelaxCommentFrameModel::kNoReplies;
  const double width = ui::Screen::bounds().width();
  const double pixel = ui::Screen::pixel();
  button->setHidden(state != RelaxCommentFrameModel::kFolded && state != RelaxCommentFrameModel::kUnfolded);
  // The comparison relies on the numeric order of the states: a value above kUnfolded hides the
  // separator too.
  separator->setHidden(state == RelaxCommentFrameModel::kNoReplies || state > RelaxCommentFrameModel::kUnfolded);
  // With one or two replies there is no button, so the line moves to the top: a pixel of 0.5 gives
  // floor(0.5) = 0, against floor(29.5) = 29 below the button.
  if (state == RelaxCommentFrameModel::kAllShown) {
    separator->setFrame({45, std::floor(1.0 - pixel), width - 63, pixel});
    return;
  }
  if (state != RelaxCommentFrameModel::kFolded && state != RelaxCommentFrameModel::kUnfolded) return;
  const double height = RelaxCommentExtension::frameModel(*model_)->footerHeight();
  separator->setFrame({45, std::floor(30 - pixel), width - 63, pixel});
  // The format must contain "%@": find() would otherwise return npos and replace() would throw. A
  // count of 3 gives "查看剩余3条评论".
  std::string title = kRemainingFormat;
  title.replace(title.find("%@"), 2, std::to_string(remainingReplies(*model_)));
  button->setTitle(title);
  // On a 375 point screen the button spans 207 to 357, ending where the separator does (45 + 312).
  button->setFrame({width - 168, 0, 150, height});
  setfooterBtnSelected(state == RelaxCommentFrameModel::kUnfolded);
}

void RelaxCommentSectionFooter::setfooterBtnSelected(bool selected) {
  auto button = footerBtn();
  if (!button) return;
  button->setSelected(selected);
  // The arrow turns half a circle while unfolded. The identity transform is set explicitly because
  // a reused footer may still carry the rotation.
  if (const auto& image = button->imageView()) {
    image->setTransform(selected ? ui::AffineTransform::rotation(std::numbers::pi) : ui::AffineTransform());
  }
}

void RelaxCommentSectionFooter::reloadTable() const {
  if (auto table = tableView()) table->reloadData();
}

void RelaxCommentSectionFooter::footerBtnClick() {
  if (!model_) {
    reloadTable();
    return;
  }
  const auto frame = RelaxCommentExtension::frameModel(*model_);
  const unsigned state = frame->sectionType();
  // Folding changes just the state; the loaded replies stay with the comment, so unfolding again
  // needs no request if all are held.
  if (state == RelaxCommentFrameModel::kUnfolded) {
    frame->setSectionType(RelaxCommentFrameModel::kFolded);
    reloadTable();
    return;
  }
  // Some replies are still to be loaded, so the section stays folded until the listener runs the
  // completion.
  if (state == RelaxCommentFrameModel::kFolded &&
      RelaxCommentExtension::repliesHeld(*model_) != RelaxCommentExtension::replyTotal(*model_)) {
    auto listener = delegate();
    if (!listener) return;
    const std::weak_ptr<ui::View> weak = weak_from_this();
    // The comment is captured apart from the footer, which may show another comment by the time
    // the replies arrive.
    const std::weak_ptr<RelaxComment> comment = model_;
    listener->relaxCommentSectionFooterDidClick(*this, [weak, comment] {
      auto self = std::static_pointer_cast<RelaxCommentSectionFooter>(weak.lock());
      auto target = comment.lock();
      // The layout is fetched again rather than captured, since setFrameModel may have replaced it
      // meanwhile. The state is stored even if the footer is gone.
      if (target) RelaxCommentExtension::frameModel(*target)->setSectionType(RelaxCommentFrameModel::kUnfolded);
      if (self) self->reloadTable();
    });
    return;
  }
  // All replies are held, so the section unfolds at once. In the remaining states the tap merely
  // reloads the table.
  if (state == RelaxCommentFrameModel::kFolded) frame->setSectionType(RelaxCommentFrameModel::kUnfolded);
  reloadTable();
}
