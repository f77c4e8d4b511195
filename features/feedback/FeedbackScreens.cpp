/*
 * Holds what the feedback screens share: their registration, the checks on a text before it is
 * sent, the pause after sending, and the reading of an entry's optional fields. A send passes
 * through textToSend, which trims and checks the text, and ends in restAfterSending, which starts
 * the wait. The sending state itself stays with the calling screen, which passes in its flag and
 * its timer.
 */
#include "features/feedback/FeedbackScreens.h"

#include "app/ScreenRegistry.h"
#include "app/base/BaseViewController.h"
#include "app/utils/ImageViewExtension.h"
#include "app/views/ProgressHUDExtension.h"
#include "app/views/RVX_CommentWidget.h"
#include "features/feedback/AdviceDetailViewController.h"
#include "features/feedback/KPFeedBackViewController.h"
#include "features/feedback/MyAdviceViewController.h"
#include "framework/base/QUtf16.h"
#include "models/community/AdviceMessagesSharing.h"
#include "services/state/TqnGlobalData.h"

namespace FeedbackScreens {

namespace {

// White space as the trimming counts it: ASCII, no-break and ideographic spaces, line breaks.
std::size_t spaceAt(const std::string& text, std::size_t i) {
  // The result is the length in bytes of the white space character starting at `i`, or 0 if there
  // is none. Near the end of the text compare() sees fewer bytes and simply does not match.
  const unsigned char c = static_cast<unsigned char>(text[i]);
  if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') return 1;
  if (text.compare(i, 2, "\xC2\xA0") == 0 || text.compare(i, 2, "\xC2\x85") == 0) return 2;
  if (text.compare(i, 3, "\xE3\x80\x80") == 0 || text.compare(i, 3, "\xE2\x80\xA8") == 0 ||
      text.compare(i, 3, "\xE2\x80\xA9") == 0)
    return 3;
  return 0;
}

}  // namespace

void registerScreens() {
  static bool done = false;
  if (done) return;
  done = true;
  // The general registration goes first, so that the feedback screens registered below take the
  // place of its placeholder.
  ScreenRegistry::registerScreens();
  ScreenRegistry::registerScreen<KPFeedBackViewController>();
  ScreenRegistry::registerScreen<MyAdviceViewController>();
  ScreenRegistry::registerScreen<AdviceDetailViewController>();
  // The placeholder fills in only when nothing is registered under this name, so it does not
  // displace another screen.
  if (!ScreenRegistry::isRegistered(kResearchScreen)) {
    ScreenRegistry::registerScreen(kResearchScreen,
                                   [] { return std::make_shared<PlaceholderViewController>(kResearchScreen); });
  }
}

std::string trimmed(const std::string& text) {
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t n = spaceAt(text, start);
    if (n == 0) break;
    start += n;
  }
  std::size_t end = text.size();
  while (end > start) {
    std::size_t back = 0;
    // Going backwards, a character may be one to three bytes long. A width counts only if the
    // white space found there fills it exactly: for "a" and an ideographic space, widths 1 and 2
    // fail and 3 matches, leaving "a". For " b", width 2 finds a space of length 1, so the "b" is
    // kept.
    for (std::size_t n = 1; n <= 3 && n <= end - start; ++n) {
      if (spaceAt(text, end - n) == n) back = n;
    }
    if (back == 0) break;
    end -= back;
  }
  return text.substr(start, end - start);
}

std::optional<std::string> refusal(const std::string& trimmedText) {
  if (trimmedText.empty()) return std::string(kEmptyText);
  // Counts UTF-16 units, not bytes: "谢谢你们" is 12 bytes but 4 units, so it is refused.
  if (qtext::utf16Length(trimmedText) < kMinLength) return std::string(kTooShortText);
  return std::nullopt;
}

std::int64_t senderId() {
  const auto global = BaseViewController::globalData();
  return global && global->user ? global->user->getId() : 0;
}

std::optional<std::string> textToSend(BaseViewController& screen, bool canSend, const std::string& text) {
  // The order decides which refusal the user meets: login comes before the pause, and the pause
  // before the text.
  if (screen.needLogin()) return std::nullopt;
  if (!canSend) {
    ProgressHUDExtension::showOnlyText(kRestText);
    return std::nullopt;
  }
  std::string sent = trimmed(text);
  if (const auto why = refusal(sent)) {
    ProgressHUDExtension::showOnlyText(*why);
    return std::nullopt;
  }
  return sent;
}

void restAfterSending(RVX_CommentWidget& widget, fnd::TimerHandle& timer, std::function<void()> enable) {
  widget.resignFirstResponder();
  widget.clearTextField();
  // Without this an earlier wait would still run its `enable` and could end the new pause too
  // soon.
  timer.cancel();
  timer = fnd::MainQueue::main()->postAfter(std::chrono::milliseconds(static_cast<int>(kSendPauseSeconds * 1000)),
                                            std::move(enable));
}

void showHead(ui::ImageView& view, const TqnAdvice& advice) {
  const auto global = BaseViewController::globalData();
  std::optional<std::string> head;
  if (global && advice.hasHeadPortrait()) head = global->serverConfig().urlUserHead() + advice.getHeadPortrait();
  if (head) {
    ImageViewExtension::tqn_setImageWithUrl(view, head, "common_head_default");
  } else {
    // Drops the URL left from an earlier entry before the default picture is set, since list rows
    // reuse their image views.
    ImageViewExtension::setUrl(view, std::nullopt);
    view.setImage(ui::Image::named("common_head_default"));
  }
}

std::string userNameOf(const TqnAdvice& advice) {
  // An absent name becomes this visible word, unlike the other texts, which become empty.
  return advice.hasUserName() ? advice.getUserName() : std::string("未知");
}

std::string textOf(const std::string& (TqnAdvice::*getter)() const, bool (TqnAdvice::*has)() const,
                   const TqnAdvice& advice) {
  // Taking the getter and its test as member pointers lets one function serve the time, the
  // feedback and the answer. The getter is called only when the field is present.
  return (advice.*has)() ? (advice.*getter)() : std::string();
}

}  // namespace FeedbackScreens
