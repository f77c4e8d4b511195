#pragma once

#include <memory>

#include "models/community/AdviceMessagesSharing.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

// What a feedback entry shows wherever it stands, as a row of a list or at the
// top of its thread: the sender's round head picture, name and time, the
// feedback, the service's answer and the number of replies. The owner makes
// the labels of the two texts (each place sets them in its own sizes) and
// adds its other views after these. Main thread only.
class AdviceEntryViews {
 public:
  static constexpr const char* kReplyFormat = "舟舟回复: ";

  std::shared_ptr<ui::ImageView> iconView() const { return iconView_.lock(); }
  std::shared_ptr<ui::Label> nameLabel() const { return nameLabel_.lock(); }
  std::shared_ptr<ui::Label> timeLabel() const { return timeLabel_.lock(); }
  std::shared_ptr<ui::Label> descLabel() const { return descLabel_.lock(); }
  std::shared_ptr<ui::Label> redescLabel() const { return redescLabel_.lock(); }

 protected:
  // The reply count: the comment icon beside a grey number, not touchable.
  static std::shared_ptr<ui::Button> makeCountButton();
  // Adds the head, the name and the time, then `desc`, `reply` and `count`.
  void addEntryViews(ui::View& parent, const std::shared_ptr<ui::Label>& desc, const std::shared_ptr<ui::Label>& reply,
                     const std::shared_ptr<ui::Button>& count);
  // The sender, the feedback, the answer after kReplyFormat and the count.
  void showEntry(const TqnAdvice& advice, ui::Button& count) const;

 private:
  std::weak_ptr<ui::ImageView> iconView_;
  std::weak_ptr<ui::Label> nameLabel_;
  std::weak_ptr<ui::Label> timeLabel_;
  std::weak_ptr<ui::Label> descLabel_;
  std::weak_ptr<ui::Label> redescLabel_;
};
