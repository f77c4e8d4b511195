/*
 * Computes all frames and the row height of one article in a single pass, and supplies the texts
 * that are measured for it. setModel works down the row: title, picture row, counts line, height,
 * then tags or time, with y carrying the current top edge from step to step. The cells show the
 * same RelaxRowText strings that are measured here, so the widths fit what is displayed.
 */
#include "app/rows/RelaxLayout.h"

#include <cmath>

#include "app/utils/StringExtension.h"
#include "platform/ui/Font.h"
#include "platform/ui/Screen.h"

namespace {

// 42/65 and 65/196 as the single-precision numbers the heights are made with.
constexpr double kSideRatio = static_cast<double>(42.0f / 65.0f);
constexpr double kWideRatio = static_cast<double>(65.0f / 196.0f);

// Rounds to single precision before flooring, which can change the result near a whole number:
// 41.99999999 becomes 42.0f and gives 42, where flooring the double would give 41.
double floorSingle(double value) { return std::floor(static_cast<double>(static_cast<float>(value))); }

}  // namespace

namespace RelaxRowText {

// An absent count is shown as zero, "0赞", so only advert rows have an empty text.
std::string praise(const RelaxArticleBase& a) {
  if (RelaxRowText::layoutType(a) == -1) return {};
  return std::to_string(a.hasPraiseNum() ? a.getPraiseNum() : 0) + RelaxLayout::kPraiseFormat;
}

std::string comment(const RelaxArticleBase& a) {
  if (RelaxRowText::layoutType(a) == -1) return {};
  return std::to_string(a.hasCommentNum() ? a.getCommentNum() : 0) + RelaxLayout::kCommentFormat;
}

bool hasPicture(const RelaxArticleBase& a) { return !a.getPhotoThumbnail().value_or("").empty(); }

}  // namespace RelaxRowText

std::shared_ptr<RelaxLayout> RelaxLayout::layoutWithModel(const std::shared_ptr<RelaxArticleBase>& model) {
  auto layout = std::make_shared<RelaxLayout>();
  layout->setModel(model);
  return layout;
}

// A width of 375 gives w = 351 / 3 = 117 and a height of 75, floored from about 75.6.
ui::Size RelaxLayout::sidePictureSize(double width) {
  const double w = (width - 24) / 3;
  return {w, floorSingle(w * kSideRatio)};
}

// A width of 375 gives 355 × 117, floored from about 117.7.
ui::Size RelaxLayout::widePictureSize(double width) {
  const double w = width - 20;
  return {w, floorSingle(w * kWideRatio)};
}

void RelaxLayout::setModel(const std::shared_ptr<RelaxArticleBase>& model) {
  *this = RelaxLayout{};
  model_ = model;
  if (!model) return;
  const RelaxArticleBase& a = *model;
  const double W = ui::Screen::size().width;
  const ui::Font font12 = ui::Font::systemFont(12);
  const ui::Font font15 = ui::Font::systemFont(15);
  const double L12 = font12.lineHeight();
  const int layoutType = RelaxRowText::layoutType(a);
  const bool advert = layoutType == -1;
  const bool picture = RelaxRowText::hasPicture(a);

  // 1-2. The title, two lines at most (bound height 50).
  const std::string title = a.getTitle().value_or("");
  const double titleHeight = StringMeasure::autoLine(title, font15, {W - 20, 50}).height;
  lbelFrame_ = {10, 10, W - 20, titleHeight};

  // 3. Picture size.
  const ui::Size pic = layoutType == 2 ? widePictureSize(W) : sidePictureSize(W);
  const double iw = pic.width;
  const double ih = pic.height;

  // 4-5.
  double y = lbelFrame_.maxY() + 10;
  // For an advert both sizes stay zero, so h is 0 and the counts line takes no height.
  ui::Size praiseSize, commentSize;
  if (!advert) {
    praiseSize = StringExtension::sizeWithFontAttributes(RelaxRowText::praise(a), font12);
    commentSize = StringExtension::sizeWithFontAttributes(RelaxRowText::comment(a), font12);
  }
  const double pw = praiseSize.width + 15;
  const double cw = commentSize.width + 15;
  const double h = praiseSize.height;

  // 6. The picture row.
  double p = 10;
  if (layoutType == 1 && picture) {
    imgFrame_ = {10, y, iw, ih};
    imgOther1Frame_ = {imgFrame_.maxX() + 3, y, iw, ih};
    imgOther2Frame_ = {imgOther1Frame_.maxX() + 3, y, iw, ih};
    y = imgFrame_.maxY() + 10;
  } else if (layoutType == 2) {
    imgFrame_ = {10, y, W - 20, ih};
    y = imgFrame_.maxY() + 10;
  } else if ((layoutType == 0 && picture) || advert) {
    // The counts line ends level with the side picture placed at (10, 15).
    y = ih + 15 - h;
    // The height no longer depends on the title. With a picture 75 high and h = 14, y is 76, the
    // line ends at 90 and the row is 105 high: 15 above the picture and 15 below. An advert, with
    // h = 0, also comes to 105.
    p = 15;
    const double titleWidth = W - iw - 30;
    // The width must match the title's in RelaxSecondCell, which uses this height; 40 is the title
    // height set there too.
    sideTitleHeight_ = std::min(40.0, StringMeasure::autoLine(title, font15, {titleWidth, 50}).height);
  }

  // 7-8. The counts line and the height.
  commentFrame_ = {W - 10 - cw, y, cw, h};
  zanFrame_ = {commentFrame_.x() - pw, y, pw, h};
  // Must be read before the tags are placed, since a theme row empties zanFrame_ below.
  cellHeight_ = zanFrame_.maxY() + p;

  // 9. Tags; the time shows only on rows that are neither theme, pinned nor choice.
  const double B = y + h;
  // The first match wins: theme, then pinned, then choice, then the time. A theme row gives up
  // both counts because its own count takes their place, also ending 10 before the right edge.
  if (RelaxRowText::type(a) == 2) {
    themeImageFrame_ = {10, B - 17, 39, 17};
    themeNumLabelFrame_ = {W - 110, y, 100, h};
    zanFrame_ = {};
    commentFrame_ = {};
  } else if (RelaxRowText::topType(a) == 1) {
    topImageFrame_ = {10, B - 17, 39, 17};
    if (RelaxRowText::selected(a) == 1) choiceImageFrame_ = {topImageFrame_.maxX() + 10, topImageFrame_.y(), 39, 17};
  } else if (RelaxRowText::selected(a) == 1) {
    choiceImageFrame_ = {10, B - 17, 39, 17};
  } else {
    timeFrame_ = {10, B - L12, (W - 20) / 2, L12};
  }
}
