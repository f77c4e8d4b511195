/*
 * Turns one push payload into database rows, requests and screen changes. The text is parsed once,
 * and the presence of "MID" alone picks the route: a targeted message is fetched from the server
 * and stored when the answer arrives, a broadcast is built from the payload and stored at once. On
 * both routes an id the database already knows leads to opening the message centre instead of
 * storing again. The object holds no state, so answers look up the database and the user afresh.
 */
#include "features/messages/TqnOperateMessageService.h"

#include <cctype>
#include <cstdlib>

#include "app/AppDelegate.h"
#include "app/ScreenRegistry.h"
#include "app/base/BaseViewController.h"
#include "features/messages/MessageViewController.h"
#include "framework/base/QBaseValueCastException.h"
#include "framework/base/QUtf16.h"
#include "framework/base/QUtil.h"
#include "framework/model/QJSONDeserializer.h"
#include "framework/model/QObjectModel.h"
#include "models/book/BookApplications.h"
#include "models/book/Books.h"
#include "models/community/AdviceMessagesSharing.h"
#include "models/community/UserAccounts.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "services/request/TqnReqManager.h"
#include "services/request/TqnTaskListener.h"
#include "services/state/TqnGlobalData.h"
#include "services/storage/TqnAppData.h"
#include "services/storage/TqnDataBase.h"

namespace {

// Null when there is no global state yet. Callers test the result and give up silently, so a
// request made too early is dropped, not queued.
std::shared_ptr<TqnReqManager> requests() {
  const auto global = BaseViewController::globalData();
  return global ? global->reqManager() : nullptr;
}

// Strict reading: an optional sign, then digits to the end. "+5" gives 5 and "-12" gives -12,
// while an empty text, a lone sign, a blank or a trailing letter gives none, so a damaged id is
// never cut down to a shorter valid one.
std::optional<std::int64_t> parseDecimal(const std::string& text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i == text.size()) return std::nullopt;
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    // The cast matters: isdigit is undefined for negative char values, which bytes above 127 can
    // be.
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    const int digit = text[i] - '0';
    // Tests before multiplying, because signed overflow is undefined. With value
    // 922337203685477580 a digit 7 still fits and gives INT64_MAX, while a digit 8 is refused. The
    // digits are gathered without their sign, so INT64_MIN is refused too.
    if (value > (INT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return negative ? -value : value;
}

// Relies on decodeUtf8 moving pos past what it read. The loop ends at the first malformed byte; an
// empty text is valid.
bool validUtf8(const std::string& text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const char32_t cp = qtext::decodeUtf8(text, pos);
    // A real U+FFFD is three bytes; one byte consumed means a malformed byte.
    if (cp == 0xFFFD && pos - start == 1) return false;
  }
  return true;
}

}  // namespace

std::optional<std::int64_t> TqnOperateMessageService::wholeNumber(const QObjectModel& object, const std::string& key) {
  if (!object.hasKey(key)) return std::nullopt;
  // Text is tried first and its result is final: a string that is no decimal gives none and does
  // not go on to the numeric readings below.
  if (const auto text = object.getString(key)) return parseDecimal(*text);
  if (object.getObjectModel(key) || object.getArrayModel(key)) return std::nullopt;
  try {
    const std::int64_t value = object.getLong(key);
    // A fraction or a boolean does not read as a long; a null reads as no number at all.
    if (value == 0 && object.getDouble(key) != 0) return std::nullopt;
    // A 0 from getLong is ambiguous, so it counts as a real zero only if the double reading is 0
    // as well and the boolean reading is not true. Any other value is returned without these
    // checks.
    if (value == 0 && object.getBoolean(key)) return std::nullopt;
    return value;
  } catch (const QBaseValueCastException&) {
    return std::nullopt;
  }
}

// All or nothing: one bad escape returns the whole input, not a half-decoded mix. "%41" becomes
// "A" (4 * 16 + 1 = 65), while "50% off" comes back unchanged because a blank is no hex digit. A
// plus sign stays a plus sign.
std::string TqnOperateMessageService::percentDecoded(const std::string& text) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // An escape needs two characters after the percent sign. In "100%" it stands at index 3 and 3
    // + 2 is past the end, so the text is returned as it came.
    if (i + 2 >= text.size()) return text;
    const int hi = hex(text[i + 1]);
    const int lo = hex(text[i + 2]);
    if (hi < 0 || lo < 0) return text;
    out += static_cast<char>(hi * 16 + lo);
    // Skips the two digits; the loop's own step then passes the last of them.
    i += 2;
  }
  // Checked on the finished bytes, since one character may span several escapes. "%FF" decodes to
  // a byte that UTF-8 never uses, so the escaped text is kept.
  return validUtf8(out) ? out : text;
}

void TqnOperateMessageService::receiveUserInfo(const std::string& payload) {
  const auto data = BaseViewController::appData();
  const auto userId = data ? data->userId() : std::nullopt;
  if (!userId || userId->empty()) return;
  std::shared_ptr<QObjectModel> object;
  const auto first = payload.find_first_not_of(" \t\r\n");
  // Only a text whose first non-blank character opens an object reaches the parser; arrays, plain
  // words and empty payloads end in the same log line as a failed parse.
  if (first != std::string::npos && payload[first] == '{') {
    try {
      object = std::dynamic_pointer_cast<QObjectModel>(
          QJSONDeserializer().deserialize(payload, std::make_shared<QObjectModel>()));
    } catch (const std::exception&) {
      object = nullptr;
    }
  }
  if (!object) {
    fnd::writeLog("TqnOperateMessage: a payload that is no JSON object was dropped");
    return;
  }
  // The key's presence decides, not its value: a payload with an unreadable "MID" is dropped and
  // never retried as a broadcast.
  if (object->hasKey("MID")) {
    const auto mid = wholeNumber(*object, "MID");
    if (!mid) {
      fnd::writeLog("TqnOperateMessage: a payload whose \"MID\" is no whole number was dropped");
      return;
    }
    receiveTargeted(*mid);
    return;
  }
  receiveBroadcast(*object, *userId);
}

void TqnOperateMessageService::receiveTargeted(std::int64_t mid) {
  // Comes before the database test because -1 is a command, not a message id; nothing is stored
  // for it.
  if (mid == -1) {
    reloadScore();
    return;
  }
  const auto db = BaseViewController::database();
  if (db && db->existPushMessageWithMid(std::to_string(mid), false)) {
    gotoMessageCenter();
    return;
  }
  const auto manager = requests();
  if (!manager) return;
  auto listener = TqnTaskListener::listener([](const std::shared_ptr<QReqResultContext>& context) {
    if (!context || !context->hasArg(0)) return;
    const auto message = context->getModelArg(0, std::make_shared<TqnMessage>());
    // Looked up when the answer runs, not captured when the request is sent. Without a database
    // the message is dropped and its follow-up loads are skipped.
    const auto database = BaseViewController::database();
    if (!message || !database) return;
    database->addPushMessage(*message);
    const std::int64_t type = message->hasType() ? message->getType() : 0;
    const std::int64_t bookId = message->hasBookId() ? message->getBookId() : 0;
    // A missing type counts as 0, which matches neither branch, so such a message is stored and
    // shown without further requests.
    if (type == kTypeUploadedBook) {
      reloadScore();
      loadBook(bookId);
    } else if (type == kTypeApplyBook) {
      loadApplyBook(bookId);
    }
    // Must follow addPushMessage, so that the list read again by the centre can include the new
    // row.
    updateMessageCenter();
  });
  manager->getMessageWithName(TqnReqManager::kHttp, mid, listener);
}

void TqnOperateMessageService::receiveBroadcast(const QObjectModel& payload, const std::string& userId) {
  // The alert comes either as a plain string or as an object with a "body". Both forms go through
  // percentDecoded; with neither, alert stays unset and the broadcast is dropped below.
  std::optional<std::string> alert;
  if (const auto aps = payload.getObjectModel("aps")) {
    if (auto text = aps->getString("alert")) {
      alert = percentDecoded(*text);
    } else if (const auto dictionary = aps->getObjectModel("alert")) {
      if (auto body = dictionary->getString("body")) alert = percentDecoded(*body);
    }
  }
  const auto j = wholeNumber(payload, "_j_msgid");
  if (!j) {
    fnd::writeLog("TqnOperateMessage: a broadcast whose \"_j_msgid\" is no whole number was dropped");
    return;
  }
  if (!alert || alert->empty()) {
    fnd::writeLog("TqnOperateMessage: a broadcast without a text was dropped");
    return;
  }
  const auto db = BaseViewController::database();
  if (!db) return;
  // Passes true where the targeted route passes false, so the lookup is told which of the two
  // kinds of id it gets.
  if (db->existPushMessageWithMid(std::to_string(*j), true)) {
    gotoMessageCenter();
    return;
  }
  // Only the id and the text come from the payload. The title is the application's display name
  // and the time is that of receipt. With "_j_msgid" "12" and alert "%41" the stored row has id 12
  // and content "A".
  TqnMessage message;
  message.setId(*j);
  message.setType(kTypeSystemNotice);
  message.setUserId(std::strtoll(userId.c_str(), nullptr, 10));
  message.setTitle(fnd::Bundle::main().displayName());
  message.setContent(*alert);
  message.setTime(QTimeUtil::getTimeMillis());
  db->addPushMessage(message);
  updateMessageCenter();
}

void TqnOperateMessageService::loadApplyBook(std::int64_t applyBookId) {
  const auto manager = requests();
  if (!manager) return;
  auto listener = TqnTaskListener::listener([applyBookId](const std::shared_ptr<QReqResultContext>& context) {
    if (!context || !context->hasArg(0)) return;
    if (auto book = context->getModelArg(0, std::make_shared<TqnApplyBook>())) book->setId(applyBookId);
  });
  manager->getUserSingleApplyBookWithName(TqnReqManager::kHttp, applyBookId, listener);
}

void TqnOperateMessageService::loadBook(std::int64_t bookId) {
  const auto manager = requests();
  if (!manager) return;
  auto listener = TqnTaskListener::listener([](const std::shared_ptr<QReqResultContext>& context) {
    if (context && context->hasArg(0)) context->getModelArg(0, std::make_shared<TqnBook>());
  });
  manager->getUserSingleUploadBookWithName(TqnReqManager::kHttp, bookId, listener);
}

void TqnOperateMessageService::reloadScore() {
  const auto global = BaseViewController::globalData();
  const auto manager = requests();
  if (!global || !manager || !global->user) return;
  // The request carries a fresh user with just the id, so the user in memory is not handed to the
  // request layer.
  auto user = std::make_shared<TqnUser>();
  user->setId(global->user->getId());
  auto listener = TqnTaskListener::listener([](const std::shared_ptr<QReqResultContext>& context) {
    const auto state = BaseViewController::globalData();
    if (!context || !context->hasArg(0) || !state || !state->user) return;
    const auto read = context->getModelArg(0, std::make_shared<TqnUser>());
    // Copies the score alone into the user in memory; an answer without one leaves the old score
    // standing.
    if (read && read->hasScore()) state->user->setScore(read->getScore());
  });
  manager->getUserScoreWithName(TqnReqManager::kHttp, user, listener);
}

void TqnOperateMessageService::gotoMessageCenter() {
  if (ui::Application::shared().applicationState() == ui::ApplicationState::Active) return;
  const auto delegate = AppDelegate::getAppDelegate();
  if (!delegate) return;
  const auto current = delegate->getCurrentVC();
  if (current && current->isKindOf(kMessageScreen)) return;
  const auto tabs = delegate->tabBarController();
  // The push goes onto the selected tab's own stack. If there is no tab bar, or that tab is no
  // navigation controller, the cast gives null and nothing opens.
  const auto navigation =
      std::dynamic_pointer_cast<ui::NavigationController>(tabs ? tabs->selectedViewController() : nullptr);
  auto centre = ScreenRegistry::create(kMessageScreen);
  if (navigation && centre) navigation->pushViewController(centre, true);
}

void TqnOperateMessageService::updateMessageCenter() {
  const auto delegate = AppDelegate::getAppDelegate();
  const auto current = delegate ? delegate->getCurrentVC() : nullptr;
  // With another screen on top the cast gives null and the call does nothing.
  if (auto centre = std::dynamic_pointer_cast<MessageViewController>(current)) centre->setDataSources();
}
