/*
 * Builds and fills the views that a list row and the head of a thread have in common. An owner
 * first calls addEntryViews, which hands the views to a parent and remembers them weakly, and
 * later calls showEntry for each entry to display. Frames are left to the owner, except for the
 * head picture, which is placed here.
 */
#include "features/feedback/AdviceEntryViews.h"

#include <initializer_list>
#include <string>

#include "features/feedback/FeedbackScreens.h"

using FeedbackScreens::rgb;

std::shared_ptr<ui::Button> AdviceEntryViews::makeCountButton() {
  auto count = std::make_shared<ui::Button>();
  count->setImage(ui::Image::named("feedback_comment_count"));
  count->setTitleColor(rgb(153, 153, 153));
  count->titleLabel()->setFont(ui::Font::systemFont(12));
  // Opens a gap of 6 points between the icon and the number.
  count->setTitleEdgeInsets({0, 6, 0, 0});
  count->setUserInteractionEnabled(false);
  return count;
}

void AdviceEntryViews::addEntryViews(ui::View& parent, const std::shared_ptr<ui::Label>& desc,
                                     const std::shared_ptr<ui::Label>& reply,
                                     const std::shared_ptr<ui::Button>& count) {
  auto icon = std::make_shared<ui::ImageView>(ui::Rect{15, 15, 35, 35});
  icon->setClipsToBounds(true);
  // Half of the 35 point side, which makes the square picture a circle. The clipping set above is
  // what cuts the image to that shape.
  icon->setCornerRadius(17.5);
  auto name = std::make_shared<ui::Label>();
  name->setFont(ui::Font::systemFont(15));
  name->setTextColor(rgb(51, 51, 51));
  auto time = std::make_shared<ui::Label>();
  time->setFont(ui::Font::systemFont(12));
  time->setTextColor(rgb(153, 153, 153));
  // The element type is spelled out because the views have different classes and a plain braced
  // list could not deduce a common one.
  for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{icon, name, time, desc, reply, count}) {
    parent.addSubview(view);
  }
  // Weak members: the local pointers end with this method, so the parent's hold on its subviews is
  // what keeps these views alive.
  iconView_ = icon;
  nameLabel_ = name;
  timeLabel_ = time;
  descLabel_ = desc;
  redescLabel_ = reply;
}

// Needs addEntryViews to have run and the labels to be alive, because they are used without a null
// test.
void AdviceEntryViews::showEntry(const TqnAdvice& advice, ui::Button& count) const {
  if (auto icon = iconView()) FeedbackScreens::showHead(*icon, advice);
  nameLabel()->setText(FeedbackScreens::userNameOf(advice));
  timeLabel()->setText(FeedbackScreens::textOf(&TqnAdvice::getTime, &TqnAdvice::hasTime, advice));
  descLabel()->setText(FeedbackScreens::textOf(&TqnAdvice::getAdvice, &TqnAdvice::hasAdvice, advice));
  // The prefix is shown even when there is no answer yet, with nothing after it.
  redescLabel()->setText(std::string(kReplyFormat) +
                         FeedbackScreens::textOf(&TqnAdvice::getReply, &TqnAdvice::hasReply, advice));
  count.setTitle(std::to_string(advice.hasCountNumber() ? advice.getCountNumber() : 0));
}
