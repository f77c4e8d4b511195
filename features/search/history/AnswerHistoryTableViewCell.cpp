#include "features/search/history/AnswerHistoryTableViewCell.h"

#include "app/models/ZoneReadingContext.h"
#include "app/utils/ImageViewExtension.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"

namespace {

const ui::Font kPageFont = ui::Font::systemFont(12);

}  // namespace

AnswerHistoryTableViewCell::AnswerHistoryTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : BaseTableViewCell(style, std::move(reuseIdentifier)) {
  setBackgroundColor(ui::Color::white());
  const double screenWidth = ui::Screen::size().width;
  coverImageView_ = std::make_shared<ui::ImageView>(ui::Rect{10, 10, 53, 72});
  coverImageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
  coverImageView_->setClipsToBounds(true);
  titleLabel_ = std::make_shared<ui::Label>(ui::Rect{75, 12, screenWidth - 85, 0});
  titleLabel_->setFont(ui::Font::systemFont(14));
  titleLabel_->setTextColor(ui::Color::hex(0x333333));
  titleLabel_->setNumberOfLines(2);
  pageLabel_ = std::make_shared<ui::Label>();
  pageLabel_->setFont(kPageFont);
  pageLabel_->setTextColor(ui::Color::rgb(191 / 255.0, 191 / 255.0, 191 / 255.0));
  auto normal = ui::Image::named("zone_editing_normal");
  const double imageWidth = normal ? normal->size().width : 0;
  selectBtn_ = std::make_shared<ui::Button>(ui::ButtonType::Custom,
                                            ui::Rect{titleLabel_->frame().maxX(), 0, imageWidth + 20, kCellHeight});
  selectBtn_->setUserInteractionEnabled(false);
  selectBtn_->setImage(normal);
  selectBtn_->setImage(ui::Image::named("zone_editing_selected"), ui::ControlState::Selected);
  for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{coverImageView_, titleLabel_, pageLabel_,
                                                                         selectBtn_}) {
    contentView()->addSubview(v);
  }
}

void AnswerHistoryTableViewCell::setModel(std::shared_ptr<ZoneSelfAnswer> model) {
  model_ = std::move(model);
  const ZoneSelfAnswer empty;
  const ZoneSelfAnswer& a = model_ ? *model_ : empty;
  ImageViewExtension::tqn_setImageWithUrl(*coverImageView_, ZoneSelfAnswerExtension::coverImageUrl(a),
                                          "common_book_default");
  // A history item without a name (a damaged row) shows an empty title.
  titleLabel_->setText(a.hasBookName() ? a.getBookName() : "");
  pageLabel_->setText(kPageFormatBefore + std::to_string(ZoneSelfAnswerExtension::lastReadPage(a) + 1) +
                      kPageFormatAfter);
  setNeedsLayout();
}

void AnswerHistoryTableViewCell::layoutSubviews() {
  contentView()->setFrame(contentFrame());
  const ui::Rect title = titleLabel_->frame();
  const ui::Size fitted = titleLabel_->sizeThatFits({title.width(), 1e6});
  titleLabel_->setFrame({title.x(), title.y(), title.width(), fitted.height});
  pageLabel_->setFrame({title.x(), titleLabel_->frame().maxY() + 13, title.width(), kPageFont.lineHeight()});
}

// The table's own editing look is left out on purpose: the row slides instead.
void AnswerHistoryTableViewCell::setEditing(bool editing, bool animated) {
  if (!animated) {
    setEditing(editing);
    return;
  }
  ui::animate(0.3, [this, editing] { setEditing(editing); });
}

void AnswerHistoryTableViewCell::setEditing(bool editing) {
  editing_ = editing;
  contentView()->setFrame(contentFrame());
}

// The content, not the cell, slides: the table sets its cells' frames
// whenever it lays them out, which would undo a moved cell.
ui::Rect AnswerHistoryTableViewCell::contentFrame() const {
  ui::Rect f = bounds();
  if (editing_) f.origin.x = ui::Screen::size().width - f.width();
  return f;
}

void AnswerHistoryTableViewCell::setSelected(bool selected, bool) { setSelected(selected); }

void AnswerHistoryTableViewCell::setSelected(bool selected) {
  selected_ = selected;
  if (editing_) selectBtn_->setSelected(selected);
}

void AnswerHistoryTableViewCell::setHighlighted(bool highlighted, bool) { setHighlighted(highlighted); }
