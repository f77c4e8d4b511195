/*
 * Builds two kinds of table row for writing pieces and fills them from a record. Each constructor
 * lays out its labels once; setModel then finds the record's type by a cast and replaces the text
 * of every label, so a reused row shows nothing of the record before. Body text goes through the
 * helpers below: preview for the first kind of row, and plainText, which builds on preview, for
 * the second. A row shares its record with other holders, so what setModel writes into it is
 * visible to them.
 */
#include "features/composition/CompositionCells.h"

#include "app/utils/StringExtension.h"
#include "features/composition/ArticlesManager.h"
#include "features/composition/CompositionStyle.h"
#include "models/community/WritingArticles.h"
#include "platform/ui/Screen.h"

namespace {

constexpr const char* kSeparator = "  |  ";

std::shared_ptr<ui::Label> label(const ui::Rect& frame, double size, const ui::Color& color) {
  auto l = std::make_shared<ui::Label>(frame);
  l->setFont(ui::Font::systemFont(size));
  l->setTextColor(color);
  return l;
}

// The start of a composition's body: paragraphs and entities go.
std::string preview(const std::string& html) { return StringMeasure::stringByFilterHTMLItemTrimWhiteSpace(html, true); }

// The start of an article's body as one plain text: every other tag goes too.
std::string plainText(const std::string& html) { return StringMeasure::stringByFilterHTML(preview(html)); }

}  // namespace

CompositionCell::CompositionCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : BaseTableViewCell(style, std::move(reuseIdentifier)) {
  // The labels span 14 to 34, 38 to 53 and 58 to 96, inside the 110 of kCellHeight. The width is
  // read only here, so a row keeps it even if the screen width changes later.
  const double w = ui::Screen::size().width;
  titleLabel_ = label({15, 14, w - 30, 20}, 16, ui::Color::gray(51 / 255.0));
  subTitleLabel_ = label({15, 38, w - 30, 15}, 11, ui::Color::rgb(238 / 255.0, 69 / 255.0, 69 / 255.0));
  descLabel_ = label({15, 58, w - 30, 38}, 13, ui::Color::gray(128 / 255.0));
  descLabel_->setNumberOfLines(2);
  // A hairline one device pixel thick on the bottom edge: at a scale of 2 it is 0.5 high and
  // starts at 109.5.
  auto line = std::make_shared<ui::View>(
      ui::Rect{15, kCellHeight - 1 / ui::Screen::scale(), w - 30, 1 / ui::Screen::scale()});
  line->setBackgroundColor(ui::Color::gray(229 / 255.0));
  for (const auto& v :
       {std::static_pointer_cast<ui::View>(titleLabel_), std::static_pointer_cast<ui::View>(subTitleLabel_),
        std::static_pointer_cast<ui::View>(descLabel_), line}) {
    contentView()->addSubview(v);
  }
}

// Cuts at the first underscore: "春_夏_秋" gives "春", and "_春" gives an empty title. The underscore
// is one ASCII byte, so the search can't match inside a UTF-8 character.
std::string CompositionCell::cutTitle(const std::string& title) {
  const auto cut = title.find('_');
  return cut == std::string::npos ? title : title.substr(0, cut);
}

std::string CompositionCell::chineseTags(std::int64_t grade, std::int64_t type, std::int64_t wordNum) {
  return ArticlesManager::getStringNameWithType(3, grade) + kSeparator +
         ArticlesManager::getStringNameWithType(4, type) + kSeparator + std::to_string(wordNum) + "字";
}

std::string CompositionCell::englishTags(std::int64_t stage, std::int64_t wordNum) {
  return ArticlesManager::getStringNameWithType(6, stage) + kSeparator + std::to_string(wordNum) + "词";
}

void CompositionCell::setModel(QModelPtr model) {
  model_ = std::move(model);
  if (auto article = std::dynamic_pointer_cast<TqnArticle>(model_)) {
    const std::string title = cutTitle(article->hasTitle() ? article->getTitle() : std::string());
    // A record without a title stays without one. Running setModel again on the same record gives
    // the same text, because a cut title has no underscore left.
    if (article->hasTitle()) article->setTitle(title);
    titleLabel_->setText(title);
    descLabel_->setText(preview(article->hasContent() ? article->getContent() : std::string()));
    const std::string tags =
        chineseTags(TQN_NUMBER(*article, Grade), TQN_NUMBER(*article, Type), TQN_NUMBER(*article, WordNum));
    article->setTags(tags);
    subTitleLabel_->setText(tags);
    return;
  }
  if (auto english = std::dynamic_pointer_cast<TqnArticleEnglish>(model_)) {
    titleLabel_->setText(english->hasTitle() ? english->getTitle() : std::string());
    descLabel_->setText(preview(english->hasContent() ? english->getContent() : std::string()));
    subTitleLabel_->setText(englishTags(TQN_NUMBER(*english, Stage), TQN_NUMBER(*english, WordNum)));
    return;
  }
  // A null model ends here too, since both casts of a null pointer fail.
  titleLabel_->setText({});
  subTitleLabel_->setText({});
  descLabel_->setText({});
}

CompositionNewCell::CompositionNewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : BaseTableViewCell(style, std::move(reuseIdentifier)) {
  const double w = ui::Screen::size().width;
  titleLabel_ = std::make_shared<ui::Label>(ui::Rect{10, 18, w - 20, 20});
  titleLabel_->setFont(ui::Font::systemFont(17));
  subLabel_ = label({10, 48, w - 20, 40}, 13, ui::Color::gray(0.5));
  subLabel_->setNumberOfLines(0);
  // The strip fills 100 to 105, the end of the row, so its position must move together with
  // cellHeight.
  auto strip = std::make_shared<ui::View>(ui::Rect{0, 100, w, 5});
  strip->setBackgroundColor(ui::Color::gray(247 / 255.0));
  contentView()->addSubview(titleLabel_);
  contentView()->addSubview(subLabel_);
  contentView()->addSubview(strip);
}

void CompositionNewCell::setModel(QModelPtr model) {
  model_ = std::move(model);
  // These stay empty for a missing field or a record of another type, and then clear the label
  // below.
  std::optional<std::string> title, content;
  if (auto skill = std::dynamic_pointer_cast<TqnArticleSkill>(model_)) {
    if (skill->hasTitle()) title = skill->getTitle();
    if (skill->hasContent()) content = skill->getContent();
  } else if (auto english = std::dynamic_pointer_cast<TqnArticleEnglish>(model_)) {
    if (english->hasTitle()) title = english->getTitle();
    if (english->hasContent()) content = english->getContent();
  }
  titleLabel_->setText(title.value_or(""));
  subLabel_->setText(plainText(content.value_or("")));
}
