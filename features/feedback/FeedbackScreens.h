#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <functional>
#include <memory>

#include "app/utils/Rgb.h"
#include "platform/foundation/MainQueue.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/ViewController.h"
#include "services/request/TqnWaitingDialogTaskListener.h"

class BaseViewController;
class RVX_CommentWidget;
class TqnAdvice;
namespace ui {
class ImageView;
}

// The feedback tab, the user's advice lists and the advice thread: their
// registration and what they share.
namespace FeedbackScreens {

inline constexpr const char* kFeedBackScreen = "KPFeedBackViewController";
inline constexpr const char* kMyAdviceScreen = "MyAdviceViewController";
inline constexpr const char* kAdviceDetailScreen = "AdviceDetailViewController";
inline constexpr const char* kResearchScreen = "ResearchViewController";

inline constexpr const char* kEmptyText = "请输入意见";
inline constexpr const char* kTooShortText = "请多输入几个字吧";
inline constexpr const char* kRestText = "休息会吧，稍等一会再发";
inline constexpr const char* kNoMoreText = "没有更多了";
inline constexpr const char* kPlaceholder = "请输入您的意见";
inline constexpr std::size_t kMinLength = 5;
inline constexpr double kSendPauseSeconds = 60.0;
inline constexpr std::int64_t kPageSize = 20;

// The feedback tab over its placeholder, the thread and the advice lists.
// Later calls do nothing. Main thread.
void registerScreens();

// Trimmed of white space and line breaks at both ends.
std::string trimmed(const std::string& text);
// Why a trimmed text may not be sent ("请输入意见", "请多输入几个字吧"), or nothing.
std::optional<std::string> refusal(const std::string& trimmedText);

// The checks before a feedback or a reply goes: the login gate, the minute's
// rest, then the trimmed text's length (each refusal told to the user). The
// trimmed text to send, or nothing.
std::optional<std::string> textToSend(BaseViewController& screen, bool canSend, const std::string& text);
// The uid a feedback or a reply is sent with: the signed-in user in memory,
// 0 while there is none.
std::int64_t senderId();
// After a successful send: the bar gives up the keyboard and empties, and
// `enable` runs after the minute's rest (replacing an earlier wait).
void restAfterSending(RVX_CommentWidget& widget, fnd::TimerHandle& timer, std::function<void()> enable);

// "%@%@": the head-photo folder and the entry's file name, else the default head.
void showHead(ui::ImageView& view, const TqnAdvice& advice);
// The advice's texts, "" for an absent one.
std::string userNameOf(const TqnAdvice& advice);
std::string textOf(const std::string& (TqnAdvice::*getter)() const, bool (TqnAdvice::*has)() const,
                   const TqnAdvice& advice);

// A listener that shows the waiting dialog over `screen` and hands each
// answer to `arrived` while the screen lives.
template <class Screen>
std::shared_ptr<TqnWaitingDialogTaskListener> listenerOf(
    Screen& screen, std::function<void(Screen&, const std::shared_ptr<QReqResultContext>&)> arrived) {
  const std::weak_ptr<ui::Responder> weak = screen.weak_from_this();
  return TqnWaitingDialogTaskListener::listenerWithController(
      std::static_pointer_cast<ui::ViewController>(screen.shared_from_this()),
      [weak, arrived = std::move(arrived)](const std::shared_ptr<QReqResultContext>& result) {
        if (auto self = std::static_pointer_cast<Screen>(weak.lock())) arrived(*self, result);
      });
}

// A later page that failed or came back empty is asked again by the next
// pull: the page counter goes back by one, unless a newer pull moved it on.
inline void takePageBack(std::int64_t& pageNum, std::int64_t page) {
  if (page > 0 && pageNum == page) pageNum = page - 1;
}

// When the request of `page` fails, the screen's counter `pageNum` goes back (takePageBack).
template <class Screen>
void takePageBackOnFailure(TqnWaitingDialogTaskListener& listener, Screen& screen, std::int64_t Screen::*pageNum,
                           std::int64_t page) {
  const std::weak_ptr<ui::Responder> weak = screen.weak_from_this();
  listener.setFailedCallback(
      [weak, pageNum, page](std::int64_t, const std::optional<std::string>&, const std::shared_ptr<QReqResultContext>&) {
        if (auto self = std::static_pointer_cast<Screen>(weak.lock())) takePageBack((*self).*pageNum, page);
      });
}

using ::rgb;

}  // namespace FeedbackScreens
