#include "services/request/TqnReqActions.h"

#include <map>
#include <utility>

#include "models/community/AdvertsAndStatistics.h"
#include "models/community/RelaxArticles.h"
#include "models/community/UserAccounts.h"
#include "services/request/TqnReqManager.h"

namespace tqnreq {

Push Push::ifNotEmpty() const {
  Push p = *this;
  p.when = When::kNotEmpty;
  return p;
}
Push Push::ifNotNil() const {
  Push p = *this;
  p.when = When::kNotNil;
  return p;
}
Push Push::pairedWith(int otherParam) const {
  Push p = *this;
  p.when = When::kPairNonZero;
  p.other = otherParam;
  return p;
}
Push Push::unless(std::int64_t excluded) const {
  Push p = *this;
  p.when = When::kNotEqual;
  p.value = excluded;
  return p;
}
Push Push::ifLoggedIn() const {
  Push p = *this;
  p.when = When::kLoggedIn;
  return p;
}
Push Push::stamped(std::vector<Field> stamps) const {
  Push p = *this;
  p.fields = std::move(stamps);
  return p;
}

namespace {

constexpr const char* H = TqnReqManager::kHttp;
constexpr const char* SR = TqnReqManager::kSearch;
constexpr const char* PR = TqnReqManager::kProgress;
constexpr const char* NONE = "";

Push push(Kind kind, From from, int param = -1, std::int64_t value = 0) {
  Push p;
  p.kind = kind;
  p.from = from;
  p.param = param;
  p.value = value;
  return p;
}
Field field(std::string key, Kind kind, From from, int param = -1, std::int64_t value = 0) {
  Field f;
  f.key = std::move(key);
  f.kind = kind;
  f.from = from;
  f.param = param;
  f.value = value;
  return f;
}
File file(FileFrom from, std::string key = {}, int param = -1) {
  File f;
  f.from = from;
  f.key = std::move(key);
  f.param = param;
  return f;
}

// ---- pushes: the operation's parameter N, constants, the user id forms ----
Push L(int p) { return push(Kind::kLong, From::kParam, p); }
Push I(int p) { return push(Kind::kInt, From::kParam, p); }
Push S(int p) { return push(Kind::kString, From::kParam, p); }
Push M(int p) { return push(Kind::kModel, From::kParam, p); }
Push Lc(std::int64_t v) { return push(Kind::kLong, From::kConst, -1, v); }
Push Ic(std::int64_t v) { return push(Kind::kInt, From::kConst, -1, v); }
Push uidOrMinus1() { return push(Kind::kLong, From::kUserIdOrMinus1); }
Push uidOr0() { return push(Kind::kLong, From::kUserIdOr0); }
Push uidIfLoggedIn() { return push(Kind::kLong, From::kUserIdIfLoggedIn); }
Push loggedInUser() { return push(Kind::kModel, From::kLoggedInUser); }
Push idfa() { return push(Kind::kString, From::kIdfa); }
Push firstItemOf(int p) { return push(Kind::kModel, From::kFirstItem, p); }
template <class Record>
Push built(std::vector<Field> fields) {
  Push p = push(Kind::kModel, From::kBuilt);
  p.make = [] { return std::make_shared<Record>(); };
  p.fields = std::move(fields);
  return p;
}

// ---- members of made or stamped records ----
Field fLong(std::string key, From from, int param = -1) {
  return field(std::move(key), Kind::kLong, from, param);
}
Field fInt(std::string key, From from, int param = -1) {
  return field(std::move(key), Kind::kInt, from, param);
}
Field fIntConst(std::string key, std::int64_t v) {
  return field(std::move(key), Kind::kInt, From::kConst, -1, v);
}
Field fText(std::string key, From from) { return field(std::move(key), Kind::kString, from); }

// The search records are marked with the device they come from.
std::vector<Field> deviceStamp(bool withType) {
  std::vector<Field> stamp{fIntConst("device_type", 1), fText("device", From::kIdfaIfKnown)};
  if (withType) stamp.push_back(fIntConst("type", 3));
  return stamp;
}

// ---- uploads ----
File fileParam(std::string key, int p) { return file(FileFrom::kParam, std::move(key), p); }
File fileField(std::string key, int p, std::string member) {
  File f = file(FileFrom::kModelField, std::move(key), p);
  f.field = std::move(member);
  return f;
}
File fileNumbered(std::string prefix, int p) { return file(FileFrom::kNumbered, std::move(prefix), p); }
File filePacked(std::vector<int> params, std::vector<std::string> keys) {
  File f = file(FileFrom::kPacked);
  f.params = std::move(params);
  f.keys = std::move(keys);
  return f;
}
File fileChosenKey(int p, int keyParam, std::string ifZero, std::string otherwise) {
  File f = file(FileFrom::kChosenKey, {}, p);
  f.keyParam = keyParam;
  f.keys = {std::move(ifZero), std::move(otherwise)};
  return f;
}
File fileHeadPhoto(std::string key, int userParam) {
  return file(FileFrom::kHeadPhoto, std::move(key), userParam);
}

struct Row : Action {
  Row(std::string sel, std::int64_t number, std::string req, std::vector<Push> args) {
    selector = std::move(sel);
    action = number;
    requester = std::move(req);
    pushes = std::move(args);
  }
  Row&& upload(FileSet set, std::vector<File> list) && {
    fileSet = set;
    files = std::move(list);
    return std::move(*this);
  }
  Row&& noArgList() && {
    noArgs = true;
    return std::move(*this);
  }
  Row&& actionBy(int param, std::int64_t value, std::int64_t other) && {
    choiceParam = param;
    choiceValue = value;
    otherAction = other;
    return std::move(*this);
  }
};

std::vector<Action> makeActions() {
  using FS = FileSet;
  return {
      // ---- account, user and messages ----
      Row("loginWithName:user:listener:", 110001, H, {M(0)}),
      Row("otherLoginWithName:user:listener:", 110020, H, {M(0)}),
      Row("checkUserInfoWithName:user:listener:", 101336, H, {M(0)}),
      Row("registerWithName:user:code:listener:", 101319, H, {M(0), S(1).ifNotEmpty()})
          .upload(FS::kWhenAny, {fileHeadPhoto("head_photo", 0)}),
      Row("updateUserInfoWithName:user:listener:", 101331, H, {M(0)}),
      Row("updateUserRealName:user:listener:", 101463, H, {M(0)}),
      Row("updateUserHeadWithName:user:photo:listener:", 101566, H, {M(0)})
          .upload(FS::kAlways, {fileParam("head_photo", 1)}),
      Row("getUserScoreWithName:user:listener:", 101354, H, {M(0)}),
      Row("getLoginInfoWithName:user:listener:", 110018, H, {M(0)}),
      Row("getMessageWithName:msgId:listener:", 101460, H, {L(0)}),
      Row("getUnreadMessage:name:listener:", 101547, H, {L(0)}),
      Row("getUserSingleApplyBookWithName:BookId:listener:", 101466, H, {L(0)}),
      Row("getUserSingleUploadBookWithName:BookId:listener:", 101464, H, {L(0)}),
      Row("loginWithTaskWithName:user:listener:", 101320, NONE, {M(0)}),
      Row("checkUserInfoWithName:user:Files:listener:", 101336, NONE, {M(0)}),
      Row("getScoreRecordListWithName:user:listener:", 101325, NONE, {M(0)}),
      Row("applyGiftWithName:gift:user:listener:", 101326, NONE, {M(0), M(1)}),
      Row("getPendingResultWithName:user:listener:", 101353, NONE, {M(0)}),
      Row("getNicknameWithName:user:listener:", 101382, NONE, {M(0)}),
      Row("addUserAttendanceWithName:uid:listener:", 101457, NONE, {L(0)}),
      Row("getRegisterInviteWithName:Invite:listener:", 101524, NONE, {S(0)}),
      Row("getWeekRanks:listener:", 101534, NONE, {}),
      Row("getLoginShowQQWithBuildID:name:listener:", 101543, NONE, {S(0)}),
      Row("getUserType:name:listener:", 101570, NONE, {M(0)}),
      Row("setUserIdfaWithName:listener:", 101614, NONE, {uidOr0(), idfa()}),

      // ---- books, answers and search ----
      Row("searchAnswer:name:listener:", 200001, SR, {M(0), loggedInUser()}),
      Row("searchBookBarcode:name:listener:", 200002, SR, {M(0)}),
      Row("getRecommendKeywordListWithKeyword:reqIndex:name:listener:", 200005, SR, {S(0), I(1)}),
      // The page size goes before the page here.
      Row("getHotAnswerWithPage:pageNum:name:listener:", 110024, H, {I(1), I(0)}),
      Row("getZoneRecommendBook:name:listener:", 110022, H, {M(0)}),
      Row("searchSuit:suit:page:pageNumber:listener:", 101549, SR,
          {M(0).stamped(deviceStamp(false)), I(1).pairedWith(2), I(2).pairedWith(1), uidOrMinus1()}),
      Row("getSortListByScan:version:page:pageNum:listener:", 101553, SR,
          {S(0), I(1).pairedWith(2), I(2).pairedWith(1)}),
      Row("getSeriesHotSearchListWithName:page:pageNum:listener:", 101571, H, {I(0), I(1)}),
      Row("getAnswerPathListAndAnswerDetail:name:listener:", 110023, H, {M(0), uidIfLoggedIn()}),
      Row("getAnswerRecommendWithUser:type:name:listener:", 110042, H, {M(0)}).actionBy(1, 0, 110044),
      Row("collectRecommendAnswerList:name:listener:", 110043, H, {M(0)}),
      Row("getBookVersionSubjectListWithUserID:name:listener:", 110038, H, {L(0)}),
      Row("getBookVersionListWithUserID:subjectId:name:listener:", 110045, H, {L(0), L(1)}),
      Row("setBookVersionWithMatchingUser:name:listener:", 110036, H, {M(0)}),
      Row("getBookById:book:listener:", 101426, H, {M(0)}),
      Row("getBookChapterListWithName:BookId:listener:", 2194, NONE, {L(0)}),
      Row("getChapterListWithName:book:listener:", 101322, NONE, {M(0)}),
      Row("getQuestionListWithName:chapter:listener:", 101323, NONE, {M(0)}),
      Row("answerQuestionWithName:question:file1:file2:listener:", 101324, NONE, {M(0)})
          .upload(FS::kAlways, {filePacked({1, 2}, {"qf1", "qf2"})}),
      Row("applyQuestionWithName:question:file1:file2:listener:", 101344, NONE, {M(0)})
          .upload(FS::kAlways, {filePacked({1, 2}, {"qf1", "qf2"})}),
      Row("getAnswersWithName:question:user:listener:", 101328, NONE, {M(0), M(1)}),
      Row("getQuestionsWithName:question:listener:", 101352, NONE, {M(0)}),
      Row("getQuestionByNumberWithName:question:listener:", 101379, NONE, {M(0)}),
      Row("getBookStandardAnswerWithName:book:listener:", 101404, NONE, {M(0)}),
      Row("getStandardAnswerByIdWithName:answer:listener:", 101405, NONE, {M(0)}),
      Row("getBookByIdWithName:book:listener:", 101426, NONE, {M(0)}),
      Row("addConcernWithName:concern:listener:", 101398, NONE, {M(0)}),
      Row("deleteConcernWithName:concern:listener:", 101399, NONE, {M(0)}),
      Row("deleteMyConcernBooks:name:listener:", 101544, NONE, {M(0)}),
      Row("getKeywordListWithName:listener:", 101423, NONE, {}).noArgList(),
      Row("addUserWishWithName:wish:listener:", 101429, NONE, {M(0)}),
      Row("getUserWishListWithName:user:num:page:listener:", 101431, NONE, {M(0), I(1), I(2)}),
      Row("getBookWishNumWithName:book:listener:", 101434, NONE, {M(0)}),
      Row("searchBookBarcodeWithName:book:listener:", 101436, NONE,
          {M(0).stamped(deviceStamp(true)), uidOrMinus1()}),
      Row("searchBookInfoWithName:book:listener:", 101580, NONE,
          {M(0).stamped(deviceStamp(true)),
           built<TqnUser>({fLong("id", From::kUserIdIfLoggedIn), fLong("grade_id", From::kUserGradeOrMinus1)})
               .ifLoggedIn()}),
      Row("searchBookSuitInfos:book:listener:", 101548, NONE, {M(0)}),
      Row("getUserRecommendBookListWithName:gid:num:page:listener:", 101451, NONE, {L(0), I(1), I(2)}),
      Row("unlockBookWithName:uid:bid:listener:", 101456, NONE, {L(0), L(1)}),
      Row("addErrorConrrotionWithName:correction:listener:", 101493, NONE, {M(0)}),
      Row("getCatalogAndBook:name:listener:", 101520, NONE, {L(0)}),
      Row("getBookComplaintsWithID:userID:name:num:page:listener:", 101537, NONE, {L(0), I(2), I(3), L(1)}),
      Row("addBookComplaints:name:listener:", 101538, NONE, {M(0)}),
      Row("addBookComplaintsPraise:name:listener:", 101539, NONE, {M(0)}),
      Row("addBookComplaintsReply:name:listener:", 101540, NONE, {M(0)}),
      Row("getBookComplaintsReplyWithID:name:num:page:listener:", 101541, NONE, {L(0), I(1), I(2)}),
      Row("addBookComplaintsReport:name:listener:", 101542, NONE, {M(0)}),
      Row("answerDownloadStats:bookID:bookName:downloadType:name:listener:", 101555, NONE,
          {L(0), L(1), S(2), I(3)}),
      Row("collectionErrorWithbookID:userId:errorContent:answerType:sourceType:name:listener:correction:",
          101556, NONE, {M(5), L(0), L(1), S(2), S(3), I(4)}),
      Row("setBookSubscribe:status:name:listener:", 101572, NONE, {M(0), I(1)}),
      Row("getUserAnswerByChapter:chapterId:name:listener:", 101573, NONE, {L(0), L(1)}),
      Row("getBookNewChapterList:name:listener:", 101575, NONE, {L(0), uidOrMinus1()}),
      Row("deleteBookSubscribeList:name:listener:", 101576, NONE, {M(0)}),
      Row("getAnswerAction:name:listener:", 101577, NONE, {M(0)}),
      Row("updateAnswerAction:name:listener:", 101578, NONE, {M(0)}),

      // ---- personal zone ----
      Row("getMyAnswerListWithUserID:page:pageSize:name:listener:", 110011, H, {L(0), I(1), I(2)}),
      Row("collectAnswer:name:listener:", 110021, H, {M(0)}),
      Row("setMyAnswerFriendCouldSee:name:listener:", 110013, H, {M(0)}),
      Row("deleteMyAnswerWithList:name:listener:", 110016, H, {M(0)}),
      Row("zoneFileFeedBack:name:listener:", 110014, H, {M(0)}),
      Row("addAnswer:name:listener:", 110015, H, {M(0)})
          .upload(FS::kAlways,
                  {fileField("answer_cover", 0, "cover_photo"), fileField("answer_cip", 0, "cip_photo")}),
      Row("searchBookWithBarCode:type:name:listener:", 110019, H, {S(0), I(1)}),
      Row("zoneUploadFilesWithType:position:answer:path:name:listener:", 110009, PR, {I(0), I(1), M(2)})
          .upload(FS::kAlways, {fileChosenKey(3, 0, "answer", "paper")}),
      Row("zoneUploadFilesPaperPath:path:name:listener:", 110031, PR, {M(0)})
          .upload(FS::kAlways, {fileParam("paper", 1)}),
      Row("getMyPaperListWithPaper:page:pageSize:lastPageId:name:listener:", 110028, H,
          {M(0), I(1), I(2), L(3)}),
      Row("addPaper:name:listener:", 110030, H, {M(0)}),
      Row("collectPaper:name:listener:", 110032, H, {M(0)}),
      Row("setMyPaperFriendCouldSee:name:listener:", 110034, H, {M(0)}),
      Row("deleteMyPaperWithList:name:listener:", 110033, H, {M(0)}),
      Row("getPaperPathListAndPaperDetail:name:listener:", 110029, H, {M(0)}),
      Row("getSchoolPaperList:page:pageNum:name:listener:", 200003, SR, {M(0), I(1), I(2)}),
      Row("getRecommendBySchoolAndPaperWithName:listener:", 110025, H, {}),
      Row("getRecommendAllSchoolWithPage:pageNum:name:listener:", 110026, H, {I(0), I(1)}),
      Row("getProblemList:page:pageNum:lastId:name:listener:", 110004, H, {M(0), I(1), I(2), L(3)}),
      Row("addProblem:name:listener:path:", 110002, H, {M(0)}).upload(FS::kAlways, {fileParam("problem", 1)}),
      Row("deleteMyWrongWithList:name:listener:", 110005, H, {M(0), uidOrMinus1()}),
      Row("getHomeBannerListWithName:listener:", 101599, H, {Ic(3)}),

      // ---- schools, areas and uploads ----
      Row("getProvinceListWithName:listener:", 101314, H, {}).noArgList(),
      Row("getCityListWithName:province:listener:", 101315, H, {M(0)}),
      Row("getCountyListWithName:city:listener:", 101316, H, {M(0)}),
      Row("getSchoolListWithName:school:page:pageNum:listener:", 101568, SR, {M(0), I(1), I(2)}),
      Row("getSchoolInfoById:name:listener:", 120001, H, {M(0)}),
      Row("getSchoolCampusPhotoList:page:pageNum:lastPhotoID:name:listener:", 120003, H,
          {M(0), I(1), I(2), I(3)}),
      Row("getSchoolCampusPhotoDetail:name:listener:", 120004, H, {I(0), uidOrMinus1()}),
      Row("addSchoolCampusPhoto:path:name:listener:", 120002, H, {M(0)})
          .upload(FS::kAlways, {fileParam("school_campus", 1)}),
      Row("setSchoolCampusPraiseAction:name:listener:", 120005, H, {M(0)}),
      Row("setSchoolCampusReportAction:name:listener:", 120006, H, {M(0)}),
      Row("newUploadApplyBook:name:listener:", 101557, H, {M(0)})
          .upload(FS::kAlways,
                  {fileField("cover_photo", 0, "cover_photo"), fileField("cip_photo", 0, "cip")}),
      Row("getSchoolListWithName:school:listener:", 101453, NONE, {M(0)}),
      Row("getGradeListWithName:grade:sid:listener:", 101454, NONE, {M(0), L(1)}),
      Row("uploadBookAnswerWithName:operate:book:listPath:index:listener:", 101461, NONE,
          {I(0), M(1), I(3).unless(1)})
          .upload(FS::kAlways, {fileNumbered("answer_file", 2)}),
      Row("applyBookAnswerNewWithName:applyBook:listener:", 101499, NONE, {M(0)})
          .upload(FS::kAlways,
                  {fileField("cover_photo", 0, "cover_photo"), fileField("cip_photo", 0, "cip")}),
      Row("uploadApplyBookWithTask:book:listener:", 101525, NONE, {M(0)})
          .upload(FS::kAlways,
                  {fileField("cover_photo", 0, "cover_photo"), fileField("cip_photo", 0, "cip")}),
      Row("uploadApplyBookNewWithName:book:cover:listener:", 101386, NONE, {M(0)})
          .upload(FS::kAlways, {fileParam("cover_photo", 1)}),
      Row("uploadBookWithName:book:cover:catalogs:listener:", 2144, NONE, {M(0)})
          .upload(FS::kAlways, {fileParam("cover_photo", 1), fileNumbered("answer_file", 2)}),
      Row("getApplyBookCoverWithID:name:listener:", 101516, NONE, {L(0)}),
      Row("updateUserApplyBook:name:listener:", 101517, NONE, {M(0)}),
      Row("deleteUserApplyBook:name:listener:", 2177, NONE, {M(0)}),
      // The record goes before the status, the reverse of the parameters.
      Row("uploadBookCatalog:status:catalog:pathArray:index:listener:", 101579, NONE,
          {M(1), I(0), I(3).unless(-1)})
          .upload(FS::kUnlessListNil, {fileNumbered("answer_file", 2)}),
      Row("deleteUserBookCatalog:bookList:listener:", 101522, NONE, {M(0)}),

      // ---- community, compositions and questionnaire ----
      Row("getRelaxCategoryListWithName:listener:", 101625, H, {}),
      Row("getRelaxHomeListWithCategoryId:page:num:name:listener:", 101626, H,
          {I(1), L(0), uidOrMinus1(), I(2)}),
      Row("getRelaxBannerListWithBaseId:name:listener:", 101627, H, {L(0)}),
      Row("getRelaxDetailInfoWithBaseId:name:listener:", 101606, H, {L(0), uidOr0(), Lc(0), Lc(20)}),
      Row("getRelaxCommentListWithBaseId:page:pageNum:name:listener:", 101607, H,
          {L(0), uidOr0(), I(1), I(2)}),
      Row("getRelaxCommentReplyListWithCommentId:name:listener:", 101608, H, {L(0)}),
      Row("commentToRelax:name:listener:", 101609, H, {M(0)}),
      Row("commentToRelaxComment:baseId:name:listener:", 101610, H, {M(0), L(1)}),
      Row("reportRelaxCommentWithReport:name:listener:", 101611, H, {M(0)}),
      Row("setRelaxStatusWithAction:name:listener:", 101612, H, {M(0)}),
      Row("getRelaxArticleSpecial:name:listener:", 101631, H, {M(0)}),
      Row("statisticsRelaxHomeWithName:listener:", 101615, H, {uidOrMinus1(), Ic(2)}),
      Row("statisticsRelaxDetailWithName:listener:relaxId:flag:", 101616, H,
          {built<RelaxCounts>({fLong("relax_id", From::kParam, 0), fLong("user_id", From::kUserIdOrMinus1),
                               fIntConst("type", 2), fInt("flag", From::kParam, 1)})}),
      Row("getArticlesRecommendListWithName:listener:", 110037, H, {}),
      Row("getArticlesEnglishRecommendListWithName:listener:", 110039, H, {}),
      Row("getHotArticlesWordListWtihArticle:Page:pageNum:Name:listener:", 101558, SR,
          {M(0), I(1), I(2), uidOrMinus1()}),
      Row("getArticlesEnglish:flag:reference:page:pageNum:name:listener:", 200004, SR,
          {M(0), I(3), I(4), uidOrMinus1(), I(1), S(2).ifNotEmpty()}),
      Row("getArticleSkillWithNum:page:flag:name:listener:", 101581, H, {I(1), I(0), I(2)}),
      Row("getArticleMaterialWithNum:page:flag:type:stringTages:name:listener:", 101587, H,
          {I(3), I(1), I(0), I(2), S(4).ifNotNil()}),
      Row("getArticlesDetailInfoWithAction:name:listener:", 101560, H, {M(0), Lc(0), Lc(200)}),
      Row("getSkillDetailInfoWithArticleId:name:listener:", 101582, H, {L(0), uidOr0(), Lc(0), Lc(200)}),
      Row("getCompositionCommentListWithArticleId:page:pageNum:name:listener:", 101588, H,
          {L(0), uidOr0(), I(1), I(2)}),
      Row("getCompositionCommentReplyListWithCommentId:name:listener:", 101590, H, {L(0)}),
      Row("commentToComposition:name:listener:", 101585, H, {M(0)}),
      Row("commentToCompositionComment:name:listener:", 101583, H, {M(0)}),
      Row("reportCommentWithId:reportInfo:flag:name:listener:", 101586, H, {L(0), S(1), I(2)}),
      Row("setArticlesStatusWithAction:name:listener:", 101559, H, {M(0)}),
      Row("setSkillStatusWithAction:name:listener:", 101584, H, {M(0)}),
      Row("getArticlesEnglishAction:name:listener:", 110040, H, {M(0)}),
      Row("setArticlesEnglishAction:name:listener:", 110041, H, {M(0)}),
      Row("getQuestionNaireListWithName:questionNaireUserList:listener:", 101574, H, {firstItemOf(0)}),
      Row("getRelaxHomeListWithPage:pageNum:name:listener:", 101605, NONE, {I(0), I(1)}),
      Row("getRelaxHomeListWithPage:name:listener:", 101622, NONE, {I(0)}),
      Row("getHotArticlesWordListWithName:listener:", 101561, NONE, {}),
      Row("getActivityListWithPage:pageNum:name:listener:", 101600, NONE, {uidOr0(), I(0), I(1)}),
      Row("commitActivityInfo:imageList:name:listener:", 101601, NONE, {M(0)})
          .upload(FS::kAlways, {fileNumbered("at_activity", 1)}),
      Row("searchActivityListWithActivityID:name:listener:", 101602, NONE, {S(0)}),
      Row("activityVote:name:listener:", 101603, NONE, {M(0)}),
      Row("getActivitySearchListWithPage:pageNum:name:listener:", 101604, NONE, {I(0), I(1)}),

      // ---- advice, sharing, adverts, statistics, configuration and shop ----
      Row("getAdviceListByScrollWithName:num:page:listener:", 101414, H, {I(0), I(1)}),
      Row("applyAdviceWithName:advice:listener:", 101365, H, {M(0)}),
      Row("getAdviceInfo:name:userID:num:page:listener:", 101532, H, {L(0), I(2), I(3), L(1)}),
      Row("getAdviceReply:name:num:page:listener:", 101530, H, {L(0), I(1), I(2)}),
      Row("addAdviceReply:name:listener:", 101526, H, {M(0)}),
      Row("advicePraise:name:listener:", 101531, H, {M(0)}),
      // The flag is whether the thread is collected now: NO collects (101527), YES removes (101529).
      Row("adviceCollection:isAddorDelete:name:listener:", 101529, H, {M(0)}).actionBy(1, 1, 101527),
      Row("getAdviceCollectionWithID:num:page:name:listener:", 101528, H, {L(0), I(1), I(2)}),
      Row("getAdviceTopWithID:name:listener:", 101533, H, {L(0)}),
      Row("getAdviceUserWithID:name:num:page:listener:", 101535, H, {L(0), I(1), I(2)}),
      Row("getShareListWithName:uid:listener:", 101424, H, {L(0)}),
      Row("feedBack:index:userId:listener:", 101554, H, {L(1), I(0)}),
      Row("getRelaxAdvertWithName:listener:", 101621, H, {}),
      Row("statisticsDeviceCountsWithName:listener:params:", 101618, H, {M(0)}),
      Row("statisticsRelaxAdvertCountsWithName:listener:type:flag:", 101617, H,
          {built<RelaxAdvertCounts>({fLong("user_id", From::kUserIdOrMinus1), fInt("type", From::kParam, 0),
                                     fIntConst("app_type", 3), fText("device", From::kMacCode),
                                     fInt("advert_flag", From::kParam, 1)})}),
      Row("statisticsRelaxAdvertPostCountsWithName:listener:type:flag:status:", 101619, H,
          {built<RelaxAdvertPostCounts>({fIntConst("app_type", 3), fInt("status", From::kParam, 2),
                                         fText("device", From::kMacCode), fInt("type", From::kParam, 0),
                                         fText("version", From::kShortVersion),
                                         fInt("advert_flag", From::kParam, 1)})}),
      Row("addUv:listener:list:", 101545, H, {M(0)}),
      Row("addDayActive:listener:list:", 101546, H, {M(0)}),
      Row("addUserShareWithName:share:listener:", 101350, NONE, {M(0)}),
      Row("addShareWorkWithName:uid:Score:listener:", 101468, NONE, {L(0), I(1)}),
      Row("getBC_GoodsCategoryListWithName:listener:", 101591, NONE, {}),
      Row("getBC_RecommendListWithName:listener:page:pageNum:model:", 101592, NONE, {I(0), I(1), M(2)}),
      Row("getBC_CategoryGoodsListWithName:listener:catid:", 101593, NONE, {L(0)}),
      Row("addBC_ItematbCountsWithName:listener:params:", 101594, NONE, {M(0)}),
      Row("addBC_ItemAuthorutyWithName:listener:params:", 101594, NONE, {M(0)}),
      Row("getBC_SpecialGoodsListWithName:listener:catid:", 101596, NONE, {L(0)}),
      Row("searchBC_keywordGoodsListWithName:listener:param:page:pageNum:", 101597, NONE, {M(0), I(1), I(2)}),
      Row("getBC_HotGoodsListWithName:listener:", 101598, NONE, {}),
  };
}

}  // namespace

const std::vector<Action>& actions() {
  static const std::vector<Action> table = makeActions();
  return table;
}

const Action* find(const std::string& selector) {
  static const std::map<std::string, const Action*> bySelector = [] {
    std::map<std::string, const Action*> map;
    for (const Action& row : actions()) map.emplace(row.selector, &row);
    return map;
  }();
  const auto it = bySelector.find(selector);
  return it == bySelector.end() ? nullptr : it->second;
}

}  // namespace tqnreq
