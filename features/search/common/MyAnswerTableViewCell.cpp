/*
 * Shows one answer in a table row, using the shared card and adding a download mark and a
 * selection button. setModel fills or clears the card, colours the subject and requests a layout;
 * layoutSubviews then measures the texts and places the title and the tags from them. Positions
 * therefore follow the current texts, and a change to a text needs a new layout pass.
 */
#include "features/search/common/MyAnswerTableViewCell.h"

#include <cmath>

#include "app/models/ZoneReadingContext.h"
#include "app/utils/ImageViewExtension.h"
#include "app/utils/Rgb.h"
#include "features/search/common/CellLabel.h"
#include "platform/ui/Screen.h"
#include "services/state/TqnGlobalData.h"

namespace {

constexpr double kCardHeight = AnswerCardViews::kCardHeight;
// Ties the card to the row: 135 - 5 = 130 leaves a strip of 5 points in the cell's grey below each
// card, which separates the rows.
static_assert(kCardHeight == MyAnswerTableViewCell::kCellHeight - 5);

// A fitted size part, with the padding when the text takes any room.
double padded(double fitted, double padding) { return fitted > 0 ? std::ceil(fitted) + padding : 0; }

}  // namespace

MyAnswerTableViewCell::MyAnswerTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : SlideEditTableViewCell(style, std::move(reuseIdentifier)) {
  const double s = ui::Screen::size().width;
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  setBackgroundColor(rgb(247, 247, 247));
  contentView()->setBackgroundColor(rgb(247, 247, 247));

  contentView()->addSubview(card_.bgView);

  downloadLabel_ = tagLabel();
  downloadLabel_->setText(kDownloadText);
  // Hidden until an answer that qualifies is set.
  downloadLabel_->setHidden(true);
  card_.bookView->addSubview(downloadLabel_);

  card_.bgView->addSubview(makeSelectBtn(s - 10, 0, 20, kCardHeight));
}

void MyAnswerTableViewCell::setModel(std::shared_ptr<ZoneSelfAnswer> model) {
  model_ = std::move(model);
  // Cells are reused, so a null answer has to undo all that an earlier one set, including the
  // subject's colour and frame.
  if (!model_) {
    ImageViewExtension::tqn_setImageWithUrl(*card_.headImageView, std::nullopt, "common_head_default");
    ImageViewExtension::tqn_setImageWithUrl(*card_.coverImageView, std::nullopt, "common_book_white");
    for (const auto& l : {card_.nicknameLabel, card_.timeLabel, card_.titleLabel, card_.subjectLabel, card_.gradeLabel,
                          card_.volumesLabel}) {
      l->setText("");
    }
    card_.subjectLabel->setTextColor(rgb(148, 148, 148));
    card_.subjectLabel->setBorderColor(ui::Color::clear());
    downloadLabel_->setHidden(true);
    setNeedsLayout();
    return;
  }
  ZoneSelfAnswer& a = *model_;
  card_.showAnswer(a);
  // Without a subject id the colour is clear, so the tag's border disappears along with its text.
  const ui::Color colour =
      a.hasSubjectId() ? TqnGlobalData::getColorWithSubjectId(a.getSubjectId()) : ui::Color::clear();
  card_.subjectLabel->setTextColor(colour);
  card_.subjectLabel->setBorderColor(colour);
  // Both conditions are needed: an answer that is stored on the phone but was not opened from the
  // user's own list shows no mark.
  const bool downloaded = ZoneSelfAnswerExtension::fromType(a) == ZoneSelfAnswerExtension::kFromMyAnswers &&
                          ZoneSelfAnswerExtension::hasDownload(a);
  downloadLabel_->setHidden(!downloaded);
  setNeedsLayout();
}

void MyAnswerTableViewCell::layoutSubviews() {
  SlideEditTableViewCell::layoutSubviews();
  contentView()->setFrame(contentFrame());
  card_.bgView->setFrame({0, 0, bounds().width(), kCardHeight});

  // The title keeps its place and width; its height fits its text.
  ui::Rect title = card_.titleLabel->frame();
  // The width is fixed and the height practically unlimited, so the label's own limit of two lines
  // decides. Rounding up keeps a fraction of a point from clipping the text.
  const ui::Size fitted = card_.titleLabel->sizeThatFits({title.width(), 1e6});
  title.size.height = card_.titleLabel->text().empty() ? 0 : std::ceil(fitted.height);
  card_.titleLabel->setFrame(title);

  // The tags start 10 points below the title. With an empty title of height 0 at y 7 they move up
  // to 17.
  const double y = title.maxY() + 10;
  // An empty label counts as zero in both directions, whatever the label itself would measure, so
  // padded adds no padding and the tag vanishes.
  auto fit = [](const ui::Label& l) { return l.text().empty() ? ui::Size{0, 0} : l.sizeThatFits({1e6, 1e6}); };
  const ui::Size subject = fit(*card_.subjectLabel);
  // The tags are placed from left to right, since each one reads the frame of the one before. A
  // subject text 22.3 wide gives 23 + 20 = 43 points; starting at 69 it ends at 112, and the grade
  // begins at 127.
  card_.subjectLabel->setFrame({title.x(), y, padded(subject.width, 20), padded(subject.height, 5)});
  const ui::Size grade = fit(*card_.gradeLabel);
  const ui::Rect subjectFrame = card_.subjectLabel->frame();
  const double gradeX = subjectFrame.width() > 0 ? subjectFrame.maxX() + 15 : title.x();
  card_.gradeLabel->setFrame({gradeX, y, padded(grade.width, 0), padded(grade.height, 5)});
  const ui::Size volume = fit(*card_.volumesLabel);
  const ui::Rect gradeFrame = card_.gradeLabel->frame();
  // Without a grade the volume takes the grade's place, so a missing tag leaves no gap.
  const double volumeX = gradeFrame.width() > 0 ? gradeFrame.maxX() + 15 : gradeFrame.x();
  card_.volumesLabel->setFrame({volumeX, y, padded(volume.width, 0), padded(volume.height, 5)});
  if (!downloadLabel_->isHidden()) {
    const ui::Size d = downloadLabel_->sizeThatFits({1e6, 1e6});
    const double w = std::ceil(d.width), h = std::ceil(d.height);
    // Set from the panel's right edge with a margin of 9, and centred on the subject tag's height.
    downloadLabel_->setFrame(
        {card_.bookView->frame().width() - w - 9, y + (card_.subjectLabel->frame().height() - h) / 2, w, h});
  }
}
