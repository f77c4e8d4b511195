/*
 * Holds the steps the search lists have in common: turning a reply into typed answers and then
 * into table rows, keeping the rows' collected state current, and small helpers for messages,
 * events and navigation. The functions keep no state of their own and work on what the caller
 * passes in. Rows and answers share the same objects, so a change made through one is seen through
 * the other.
 */
#include "features/search/common/SearchLists.h"

#include "app/ScreenRegistry.h"
#include "app/TqnNotifications.h"
#include "app/views/ProgressHUDExtension.h"
#include "app/models/ZoneReadingContext.h"
#include "platform/services/Analytics.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"

namespace SearchLists {

std::vector<std::shared_ptr<ZoneSelfAnswer>> answersOf(const QReqResultContext& result) {
  auto list = result.getModelArg(0, std::make_shared<ZoneSelfAnswerList>());
  return list ? answersOf(*list) : std::vector<std::shared_ptr<ZoneSelfAnswer>>{};
}

std::vector<std::shared_ptr<ZoneSelfAnswer>> answersOf(const ZoneSelfAnswerList& list) {
  std::vector<std::shared_ptr<ZoneSelfAnswer>> answers;
  for (const auto& item : list) {
    // Items of another type are dropped, so the result holds no null but may be shorter than the
    // list.
    if (auto answer = std::dynamic_pointer_cast<ZoneSelfAnswer>(item)) answers.push_back(std::move(answer));
  }
  return answers;
}

AdvertBaseViewController::Rows rowsOf(const std::vector<std::shared_ptr<ZoneSelfAnswer>>& answers) {
  return {answers.begin(), answers.end()};
}

// True means the notification needs no reload, even if no row was changed; false is returned only
// when it carries no answer.
bool applyCollectStatus(const fnd::Notification& notification, const AdvertBaseViewController::Rows& rows,
                        unsigned ownFromType) {
  const auto* answerValue = notification.value<std::shared_ptr<ZoneSelfAnswer>>(tqnnote::kCollectAnswer);
  if (!answerValue || !*answerValue) return false;
  const auto& notified = **answerValue;
  if (ZoneSelfAnswerExtension::fromType(notified) == ownFromType) return true;
  if (!notified.hasId()) return true;
  // May be null when the notification has no status; the matching row then keeps its state.
  const auto* status = notification.value<bool>(tqnnote::kCollectStatus);
  for (const auto& row : rows) {
    auto answer = std::dynamic_pointer_cast<ZoneSelfAnswer>(row);
    if (!answer || !answer->hasId() || answer->getId() != notified.getId()) continue;
    if (answer->hasReprintFlag() && status) answer->setReprintFlag(*status);
    // Stops at the first row with the id, whether or not its flag could be set.
    break;
  }
  return true;
}

std::shared_ptr<ui::ImageView> addNoResultView(AdvertBaseViewController& list, const std::string& image) {
  auto picture = std::make_shared<ui::ImageView>(ui::Image::named(image));
  picture->setContentMode(ui::ContentMode::Center);
  // The bounds are read once, so the view should have its size before this is called.
  picture->setFrame(list.view()->bounds());
  list.view()->insertSubviewAbove(picture, list.tableView());
  return picture;
}

void showText(const std::string& text) { ProgressHUDExtension::showOnlyText(text); }

void logEvent(const std::string& name) { svc::AnalyticsClient::shared()->event(name); }

// Null when the screen could not be made. Without a navigation controller the screen is still
// returned but not shown, so a result alone does not prove that it was pushed.
std::shared_ptr<ui::ViewController> push(ui::ViewController& from, const std::string& className) {
  auto screen = ScreenRegistry::create(className);
  auto navigation = from.navigationController();
  if (screen && navigation) navigation->pushViewController(screen, true);
  return screen;
}

}  // namespace SearchLists
