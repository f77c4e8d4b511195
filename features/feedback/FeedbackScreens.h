#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/utils/Rgb.h"
#include "platform/ui/Geometry.h"

#include <functional>

#include "platform/foundation/MainQueue.h"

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

using ::rgb;

}  // namespace FeedbackScreens
