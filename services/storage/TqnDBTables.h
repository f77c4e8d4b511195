#pragma once

#include "services/storage/TqnSQLTool.h"

// The tables and columns of the local database file "TQNDataBase".
namespace tqn_db {

inline constexpr TqnSQLName kUserTable = "user_table";
inline constexpr TqnSQLName kDayActiveTable = "day_active_table";
inline constexpr TqnSQLName kPushMsgTable = "push_msg_table";
inline constexpr TqnSQLName kCachePageTable = "cache_page_table";
inline constexpr TqnSQLName kRelaxListTable = "relax_list_table";
inline constexpr TqnSQLName kRelaxCategoryTable = "relax_category_table";
inline constexpr TqnSQLName kZoneAnswerTable = "zone_answer_table";
inline constexpr TqnSQLName kBookInfoConfigTable = "bookinfo_config_table";
inline constexpr TqnSQLName kAdvertConfigTable = "advert_config_table";
inline constexpr TqnSQLName kZonePaperTable = "zone_paper_table";
inline constexpr TqnSQLName kZoneListTable = "zone_list_table";
inline constexpr TqnSQLName kOldAnswerTable = "old_answer_table";
inline constexpr TqnSQLName kBrowsingHistoryTable = "browsing_history_table";
inline constexpr TqnSQLName kAdvertSwitchTable = "advert_switch_table";

inline constexpr TqnSQLName kId = "_id";
inline constexpr TqnSQLName kModelInfo = "model_info";
inline constexpr TqnSQLName kTime = "time";
inline constexpr TqnSQLName kDeviceId = "device_id";
inline constexpr TqnSQLName kType = "type";
inline constexpr TqnSQLName kMid = "mid";
inline constexpr TqnSQLName kUserId = "user_id";
inline constexpr TqnSQLName kContent = "content";
inline constexpr TqnSQLName kUnread = "unread";
inline constexpr TqnSQLName kTitle = "title";
inline constexpr TqnSQLName kBookId = "book_id";
inline constexpr TqnSQLName kNickname = "nickname";
inline constexpr TqnSQLName kHead = "head";
inline constexpr TqnSQLName kFriendType = "friend_type";
inline constexpr TqnSQLName kObjId = "obj_id";
inline constexpr TqnSQLName kPageIndex = "page_index";
inline constexpr TqnSQLName kCategoryId = "category_id";
inline constexpr TqnSQLName kAnswerId = "answer_id";
inline constexpr TqnSQLName kPaperId = "paper_id";
inline constexpr TqnSQLName kFlag = "flag";
inline constexpr TqnSQLName kUpdateTime = "update_time";
inline constexpr TqnSQLName kListType = "list_type";
inline constexpr TqnSQLName kObjectId = "object_id";
inline constexpr TqnSQLName kLastPage = "last_page";

// The file's name in the documents folder.
inline constexpr const char* kFileName = "TQNDataBase";

}  // namespace tqn_db
