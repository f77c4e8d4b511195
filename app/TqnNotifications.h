#pragma once

#include "services/request/TqnTaskListener.h"

// Every notification name the application posts or observes, with the keys
// and values of their userInfo. The names travel between screens and stay
// spelled as the application has always spelled them ("Finsh", "Successed",
// "Controler" included): observers match on the exact text.
namespace tqnnote {

// Sign-in state or the user's information changed. userInfo: kUserChangeType
// with one of the UserChangeType values below (std::string).
inline constexpr const char* kLoginStatusOrUserInfoChanged = "LoginStatusOrUserInfoChangedNotification";
inline constexpr const char* kUserChangeType = "UserChangeType";
inline constexpr const char* kUserChangeTypeStatusLogin = "UserChangeTypeStatusLogin";
inline constexpr const char* kUserChangeTypeStatusLogout = "UserChangeTypeStatusLogout";
inline constexpr const char* kUserChangeTypeUpdateFromRequest = "UserChangeTypeUpdateFromRequest";
inline constexpr const char* kUserChangeTypeUpdateFromDB = "UserChangeTypeUpdateFromDB";
inline constexpr const char* kUserChangeTypeInfoArea = "UserChangeTypeInfoArea";
inline constexpr const char* kUserChangeTypeInfoNickname = "UserChangeTypeInfoNickname";
inline constexpr const char* kUserChangeTypeInfoHead = "UserChangeTypeInfoHead";

// kRequestNoNetWorkError and kNoNetWorkController come with the request listeners.

// An answer was collected or given up. userInfo: kCollectStatus (bool) and,
// from the reader and lists, kCollectAnswer (the ZoneSelfAnswer).
inline constexpr const char* kMyAnswerCollectStatusChanged = "MyAnswerCollectStatusChangedNotification";
inline constexpr const char* kCollectStatus = "CollectStatus";
inline constexpr const char* kCollectAnswer = "CollectAnswer";

// Posted by the tab bar when the article tab (the zone tab) is chosen from another tab.
inline constexpr const char* kRefreshHomeRelax = "RefreshHomeRelaxNotification";
inline constexpr const char* kRefreshBannerRelax = "RefreshBannerRelaxNotification";

// Posted by the global state (the same texts as its own constants).
inline constexpr const char* kShowShareConfigChanged = "ShowShareConfigChangedNotification";
inline constexpr const char* kMessageCenterCountChanged = "MessageCenterCountChangedNotification";

inline constexpr const char* kHomeAndSideBarNeedToUpdateRedView = "HomeAndSideBarNeedToUpdateRedViewNotification";

// Pages were uploaded to an answer or paper. userInfo: kUploadModel (the
// answer or paper given to the upload screen) and kIsContinueAdd (bool).
inline constexpr const char* kUploadMyAnswerOrPaperSuccessed = "UploadMyAnswerOrPaperSuccessedNotification";
inline constexpr const char* kUploadModel = "UploadModel";
inline constexpr const char* kIsContinueAdd = "IsContinueAdd";
// A new answer or paper was created; object: that answer or paper.
inline constexpr const char* kAddMyAnswerOrPaperSuccessed = "AddMyAnswerOrPaperSuccessedNotification";
inline constexpr const char* kUploadViewControlerDisappear = "UploadViewControlerDisappearNotification";
// The school choice in upload mode has written the upload area record.
inline constexpr const char* kUploadAreaInfoSelectFinished = "UploadAreaInfoSelectFinishedNotification";

// The title-paging container: a page was chosen by a title tap or a swipe
// (object: the child screen), or the selected title was tapped again.
inline constexpr const char* kTqnDisplayViewClickOrScrollDidFinsh = "TqnDisplayViewClickOrScrollDidFinshNote";
inline constexpr const char* kTqnDisplayViewRepeatClickTitle = "TqnDisplayViewRepeatClickTitleNote";

// The picture browser of an article tells its screen to show or hide the
// comment bar. userInfo: kShowOrHidden (bool).
inline constexpr const char* kRelaxShowOrHiddenCommentView = "RelaxShowOrHiddenCommentViewNotification";
inline constexpr const char* kShowOrHidden = "ShowOrHidden";
// A comment of a composition was praised. userInfo: kCommentModel.
inline constexpr const char* kCompositionBarragePraise = "CompositionBarragePraiseNotification";
inline constexpr const char* kCommentModel = "CommentModel";
// A showing-off share succeeded. userInfo: kScore (int).
inline constexpr const char* kAddScore = "addScore";
inline constexpr const char* kScore = "score";

}  // namespace tqnnote
