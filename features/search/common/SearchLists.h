#pragma once

#include <memory>
#include <string>
#include <vector>

#include "features/adverts/AdvertBaseViewController.h"
#include "framework/Request/QCommContext.h"
#include "models/book/ZoneAnswers.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"

// What the search lists share.
namespace SearchLists {

// Result 0 of a reply as answers (none when it holds no list).
std::vector<std::shared_ptr<ZoneSelfAnswer>> answersOf(const QReqResultContext& result);
std::vector<std::shared_ptr<ZoneSelfAnswer>> answersOf(const ZoneSelfAnswerList& list);
AdvertBaseViewController::Rows rowsOf(const std::vector<std::shared_ptr<ZoneSelfAnswer>>& answers);

// A collect-status notification applied to the rows: the first answer with
// the notified answer's id takes the new collected state when it carries
// the field at all. Answers opened by this list (`ownFromType`) are skipped.
// Returns false when the notification carries no answer (the list reloads).
bool applyCollectStatus(const fnd::Notification& notification, const AdvertBaseViewController::Rows& rows,
                        unsigned ownFromType);

// The picture an empty list shows: the named image centred over the whole
// view, just above the list.
std::shared_ptr<ui::ImageView> addNoResultView(AdvertBaseViewController& list, const std::string& image);

// A transient text over the key window.
void showText(const std::string& text);
// A named analytics event.
void logEvent(const std::string& name);
// A new screen of the class pushed animated.
std::shared_ptr<ui::ViewController> push(ui::ViewController& from, const std::string& className);

}  // namespace SearchLists
