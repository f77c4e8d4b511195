#include "app/TqnNotifications.h"

#include <string_view>

#include "services/state/TqnGlobalData.h"

// The global state posts under names of its own; they must stay the ones observers use.
static_assert(std::string_view(tqnnote::kShowShareConfigChanged) == TqnGlobalData::kShowShareConfigChanged);
static_assert(std::string_view(tqnnote::kMessageCenterCountChanged) == TqnGlobalData::kMessageCountChanged);
