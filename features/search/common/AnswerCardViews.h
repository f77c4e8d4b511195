#pragma once

#include <memory>

#include "models/book/ZoneAnswers.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

// The card of an answer set that the answer rows and the recommended answers
// show: a white card of the screen's width with the uploader's round head
// picture, nickname and date, and a grey book panel with the cover, the
// book's name (two lines at most) and the subject (framed), grade and volume
// tags. The rows add their own parts, colour the subject and place the tags.
// Main thread only.
struct AnswerCardViews {
  static constexpr double kCardHeight = 130;
  static constexpr double kBookTop = 36;
  static constexpr double kBookHeight = kCardHeight - kBookTop - 11;

  // The card, its parts made, placed and nested.
  AnswerCardViews();

  // The answer's uploader, date, cover, name and tag texts.
  void showAnswer(const ZoneSelfAnswer& answer);

  std::shared_ptr<ui::View> bgView;
  std::shared_ptr<ui::ImageView> headImageView;
  std::shared_ptr<ui::Label> nicknameLabel;
  std::shared_ptr<ui::Label> timeLabel;
  std::shared_ptr<ui::View> bookView;
  std::shared_ptr<ui::ImageView> coverImageView;
  std::shared_ptr<ui::Label> titleLabel;
  std::shared_ptr<ui::Label> subjectLabel;
  std::shared_ptr<ui::Label> gradeLabel;
  std::shared_ptr<ui::Label> volumesLabel;
};
