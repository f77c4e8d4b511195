/*
 * Builds the views of an answer card and fills them from an answer. The constructor makes the view
 * tree once, with the uploader's row on the card and the book's details inside the panel;
 * showAnswer then only changes texts and pictures, so one card can serve many answers in turn. The
 * title's height and the tags' frames are not settled here: the owner has to lay them out after
 * the texts change.
 */
#include "features/search/common/AnswerCardViews.h"

#include <optional>
#include <string>

#include "app/base/BaseViewController.h"
#include "app/models/ZoneReadingContext.h"
#include "app/utils/ImageViewExtension.h"
#include "app/utils/Rgb.h"
#include "features/search/common/CellLabel.h"
#include "platform/ui/Screen.h"
#include "services/request/TqnServerConfig.h"
#include "services/state/TqnGlobalData.h"

AnswerCardViews::AnswerCardViews() {
  const double s = ui::Screen::size().width;
  bgView = std::make_shared<ui::View>(ui::Rect{0, 0, s, kCardHeight});
  bgView->setBackgroundColor(ui::Color::white());

  headImageView = std::make_shared<ui::ImageView>(ui::Rect{11, 8, 20, 20});
  headImageView->setCornerRadius(10);
  headImageView->setClipsToBounds(true);
  nicknameLabel = label(12, rgb(102, 102, 102));
  nicknameLabel->setFrame({38, 8, 150, 20});
  timeLabel = label(12, rgb(211, 211, 211));
  // Takes the space right of the nickname up to a margin of 11: on a screen 320 wide that is 320 -
  // 188 - 11 = 121 points.
  timeLabel->setFrame({188, 8, s - 188 - 11, 20});
  timeLabel->setTextAlignment(ui::TextAlignment::Right);
  bookView = std::make_shared<ui::View>(ui::Rect{10, kBookTop, s - 20, kBookHeight});
  bookView->setBackgroundColor(rgb(247, 247, 247));
  for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{headImageView, nicknameLabel, timeLabel,
                                                                         bookView}) {
    bgView->addSubview(v);
  }

  // The panel is 130 - 36 - 11 = 83 high, so the cover is 71 high, with 5 points above it and 7
  // below.
  coverImageView = std::make_shared<ui::ImageView>(ui::Rect{5, 5, 53, kBookHeight - 12});
  coverImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
  coverImageView->setClipsToBounds(true);
  titleLabel = label(14, rgb(51, 51, 51));
  // The height starts at 0 because it depends on the text. The width is fixed: on a screen 320
  // wide the panel has 300 points and the title gets 300 - 69 - 7 = 224.
  titleLabel->setFrame({69, 7, (s - 20) - 69 - 7, 0});
  titleLabel->setNumberOfLines(2);
  subjectLabel = tagLabel();
  subjectLabel->setCornerRadius(3);
  subjectLabel->setBorderWidth(ui::Screen::pixel());
  gradeLabel = tagLabel();
  volumesLabel = tagLabel();
  for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{coverImageView, titleLabel, subjectLabel,
                                                                         gradeLabel, volumesLabel}) {
    bookView->addSubview(v);
  }
}

// Each text and picture is written on every call, with a fallback for a missing field, so a reused
// card shows nothing of its previous answer. Colours are left untouched.
void AnswerCardViews::showAnswer(const ZoneSelfAnswer& a) {
  const auto global = BaseViewController::globalData();
  std::optional<std::string> head;
  // Without the global data or a portrait the address stays unset, and only the default picture's
  // name is passed on.
  if (global && a.hasHeadPortrait()) head = global->serverConfig().urlUserHead() + a.getHeadPortrait();
  ImageViewExtension::tqn_setImageWithUrl(*headImageView, head, "common_head_default");
  nicknameLabel->setText(a.hasNickname() ? a.getNickname() : "");
  // The date part of "2015-03-01 12:00:00".
  const std::string created = a.hasCreateTime() ? a.getCreateTime() : "";
  // When there is no space, find returns npos and substr keeps the whole text; an empty time stays
  // empty.
  timeLabel->setText(created.substr(0, created.find(' ')));
  ImageViewExtension::tqn_setImageWithUrl(*coverImageView, ZoneSelfAnswerExtension::coverImageUrl(a),
                                          "common_book_white");
  titleLabel->setText(a.hasBookName() ? a.getBookName() : "");
  // An answer without an id of the lists shows no tag for it.
  subjectLabel->setText(global && a.hasSubjectId() ? global->getSubjectWithId(a.getSubjectId()) : "");
  gradeLabel->setText(global && a.hasGradeId() ? global->getGradeWithId(a.getGradeId()) : "");
  volumesLabel->setText(global && a.hasVolumesId() ? global->getVolumesWithId(a.getVolumesId()) : "");
}
