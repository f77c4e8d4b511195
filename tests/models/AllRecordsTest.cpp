// Every record class against its field table, written out here on its own:
// each declared key with a value of its kind reads in and writes back byte
// for byte, each index and each key mark reaches the field of the declared
// kind, and nested values become the declared classes. A mistyped key, kind,
// index or nested class in any table fails here.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "framework/model/AQListModel.h"
#include "framework/model/QJSONDeserializer.h"
#include "framework/model/QJSONSerializer.h"
#include "models/book/AnswerRecords.h"
#include "models/book/BookApplications.h"
#include "models/book/Books.h"
#include "models/book/QuestionsAndPapers.h"
#include "models/book/TextbookVersions.h"
#include "models/book/ZoneAnswers.h"
#include "models/book/ZonePapers.h"
#include "models/community/ActivitiesAndOthers.h"
#include "models/community/AdvertsAndStatistics.h"
#include "models/community/AdviceMessagesSharing.h"
#include "models/community/AreasAndSchools.h"
#include "models/community/Degrees.h"
#include "models/community/RelaxArticles.h"
#include "models/community/RelaxComments.h"
#include "models/community/ShopItems.h"
#include "models/community/UserAccounts.h"
#include "models/community/WritingArticles.h"
#include "tests/support/Json.h"

namespace all_records_test {

// Type-erased constructors for one row of the table. The rows cover unrelated classes in one
// array, so the concrete type has to disappear behind the shared base pointers. Each call makes a
// new object, which lets a check start from an untouched record and keeps values read for one row
// or field out of the next.
struct Factories {
  // Set for each row by entry(), so the tests call it without checking for emptiness.
  std::function<QModelPtr()> record;
  // An empty function tests false, which the first loop over the classes relies on. Calling it
  // while empty would throw std::bad_function_call, so the list name is looked at before the call.
  std::function<std::shared_ptr<AQListModel>()> list;  // empty: no list class
};

// Builds both factories from the class pair given in the row. T and L must be default
// constructible, and shared pointers to them must convert to QModelPtr and to a shared
// AQListModel, so a row that names an unrelated class does not compile. Passing void as L declares
// a record without a list class, as in entry<TqnStatisticsUV, void>().
template <class T, class L>
Factories entry() {
  // The second member starts as an empty function and stays so when L is void.
  Factories f{[] { return std::make_shared<T>(); }, {}};
  // The branch has to be resolved at compile time. With a plain if, make_shared<void>() would
  // still be instantiated for the row without a list class and the build would stop there.
  if constexpr (!std::is_void_v<L>) f.list = [] { return std::make_shared<L>(); };
  return f;
}

// One row of expectations, made of string literals and factories. The class is given twice, as
// text and as a template argument, and the two are compared through className(), so a row whose
// text and type drift apart is noticed. Rows can stand in any order, because bases and item
// classes are looked up by name when a test runs: TqnApplyBookMessage refers to TqnMessage
// although that row comes much later.
struct RecordCase {
  // Serves three purposes: the expected className(), the name that an "@Base" word is resolved
  // against, and the expected item class of the row's list. It therefore has to be unique in the
  // table, since lookups stop at the first match.
  const char* name;
  // Has to agree with the second template argument of entry(): null together with void, a name
  // together with a class. A null name with a real list class fails the expectation that the
  // factory is empty, and a name with void throws when the factory is called.
  const char* listName;  // nullptr: no list class
  Factories make;
  // "key:kind" in index order, kinds int, long, float, double, boolean,
  // string, model:CLASS, list:LISTCLASS; "@Base" stands for the base's fields.
  const char* fields;
};

// Written from the record tables of the two families.
const RecordCase kRecords[] = {
    {"ZoneSelfAnswer", "ZoneSelfAnswerList", entry<ZoneSelfAnswer, ZoneSelfAnswerList>(),
     "id:long user_id:long nickname:string head_portrait:string book_id:long "
     "cover_photo:string cover_photo_thumb:string cip_photo:string book_name:string "
     "subject_id:long subject_name:string grade_name:string grade_id:long bar_code:string "
     "book_version_id:long version:string answer_type:int volumes_id:long friend_visible:int "
     "create_time:string flag:int reprint_flag:boolean owner_id:long owner_name:string "
     "page:int num_per_page:int sort_id:long subAnswerPathList:list:ZoneAnswerPathList"},
    {"ZoneAnswerPath", "ZoneAnswerPathList", entry<ZoneAnswerPath, ZoneAnswerPathList>(),
     "id:long answer_id:long answer_img:string num:int create_time:string"},
    {"ZoneSelfPaper", "ZoneSelfPaperList", entry<ZoneSelfPaper, ZoneSelfPaperList>(),
     "id:long paper_name:string user_id:long nickname:string head_portrait:string "
     "school_id:long school_name:string subject_id:long subject_name:string paper_type_id:long "
     "paper_type_name:string grade_id:long half_grade_id:long half_grade_name:string "
     "school_year_id:long school_year_name:string province_id:long city_id:long county_id:long "
     "source_type:int visible_type:int create_time:string read_num:long download_num:long "
     "collection_num:long statistics_type:int flag:int img_num:int collection_id:long "
     "collection_type:int collection_visible_type:int paperImgList:list:ZonePaperPathList"},
    {"ZonePaperPath", "ZonePaperPathList", entry<ZonePaperPath, ZonePaperPathList>(),
     "id:long paper_id:long paper_img:string paper_thumb:string img_width:int img_high:int "
     "num:int create_time:string"},
    {"ZonePaperType", "ZonePaperTypeList", entry<ZonePaperType, ZonePaperTypeList>(),
     "id:long paper_type:string num:int show_type:int create_time:string"},
    {"ZonePaperCollection", "ZonePaperCollectionList", entry<ZonePaperCollection, ZonePaperCollectionList>(),
     "id:long user_id:long paper_id:long create_time:string type:int"},
    {"ZoneSelfProblem", "ZoneSelfProblemList", entry<ZoneSelfProblem, ZoneSelfProblemList>(),
     "id:long user_id:long problem_img:string subject_id:long subject_name:string "
     "problem_tag:string learn_type:int add_time:string"},
    {"ZoneProblemSum", "ZoneProblemSumList", entry<ZoneProblemSum, ZoneProblemSumList>(),
     "problem_sum:int learn_sum:int"},
    {"TqnUserAnswer", "TqnUserAnswerList", entry<TqnUserAnswer, TqnUserAnswerList>(),
     "id:long uid:long book_id:long upload_time:string audit_time:string user_nickname:string "
     "answer_list:list:TqnUserAnswerPathList user_head:string answer_num:long "
     "answer_photo:string anonymity_flag:int chapter_id:long"},
    {"TqnUserAnswerPath", "TqnUserAnswerPathList", entry<TqnUserAnswerPath, TqnUserAnswerPathList>(),
     "id:long answer_id:long answer:string answer_thumbnail:string num:int chapter_id:long"},
    {"TqnStandardAnswer", "TqnStandardAnswerList", entry<TqnStandardAnswer, TqnStandardAnswerList>(),
     "id:long answers:string chapter_id:long audit_time:string answer_id:long "
     "answer_thumbnail:string status:int degree_list:list:TqnDegreeList sql_type:int"},
    {"TqnOfficialAnswer", "TqnOfficialAnswerList", entry<TqnOfficialAnswer, TqnOfficialAnswerList>(),
     "id:long answers:string book_id:long audit_time:string answer_id:long "
     "answer_thumbnail:string status:int degree_list:list:TqnDegreeList sql_type:int"},
    {"TqnAnswerAction", "TqnAnswerActionList", entry<TqnAnswerAction, TqnAnswerActionList>(),
     "id:long answer_id:long user_id:long time:string type:int flag:int praise_count:long "
     "trample_count:long"},
    {"TqnAudit", "TqnAuditList", entry<TqnAudit, TqnAuditList>(), "status:int reason:string"},
    {"TqnPendingResult", "TqnPendingResultList", entry<TqnPendingResult, TqnPendingResultList>(),
     "id:long user_id:long pending_question_id:long type:int reason:string"},
    {"TqnQuestion", "TqnQuestionList", entry<TqnQuestion, TqnQuestionList>(),
     "id:long number:int chapter_id:long answers:string answers_thumbnail:string "
     "answer_uploader:long answer_upload_time:string answer_audit_time:string question:string "
     "question_thumbnail:string question_uploader:long question_upload_time:string "
     "question_audit_time:string sql_type:int"},
    {"TqnPendingQuestion", "TqnPendingQuestionList", entry<TqnPendingQuestion, TqnPendingQuestionList>(),
     "id:long number:int answers:string thumbnail:string chapter_id:long answerer_id:long "
     "time:string status:int question:string question_thumbnail:string degree1:int degree2:int "
     "sql_type:int"},
    {"TqnTestPaper", "TqnTestPaperList", entry<TqnTestPaper, TqnTestPaperList>(),
     "id:long name:string academic_year:string month:int grade:long subject:long type:int "
     "uploader:long upload_nickname:string upload_time:string audit_time:string "
     "answer_list:list:TqnTestPaperAnswerList school_id:long"},
    {"TqnTestPaperAnswer", "TqnTestPaperAnswerList", entry<TqnTestPaperAnswer, TqnTestPaperAnswerList>(),
     "id:long answer:string answer_thumbnail:string paper_id:long num:int"},
    {"TqnPendingTestPaper", "TqnPendingTestPaperList", entry<TqnPendingTestPaper, TqnPendingTestPaperList>(),
     "id:long name:string academic_year:string month:int grade:long subject:long type:int "
     "uploader:long upload_nickname:string upload_time:string apply_time:string answer:string "
     "answer_thumbnail:string school_id:long"},
    {"TqnBook", "TqnBookList", entry<TqnBook, TqnBookList>(),
     "id:long name:string subject_id:long grade_id:long book_version_id:long volumes_id:long "
     "cover_photo:string cover_photo_thumbnail:string catalog:string catalog_thumbnail:string "
     "type:long uploader:long press:string version:string upload_time:string page:int "
     "num_per_page:int concern_num:int book_type:int bar_code:string device:string "
     "device_type:int wish_num:int user_answer_list:list:TqnUserAnswerList concern_time:string "
     "cip:string sort_id:long catalog_info:model:TqnCatalog off_shelf:int"},
    {"TqnCatalog", "TqnCatalogList", entry<TqnCatalog, TqnCatalogList>(),
     "id:long book_id:long catalog:string catalog_thumbnail:string uploader:long time:string "
     "status:int fail_state:string update_time:string chapter_id:long chapter_name:string "
     "anonymity_flag:int"},
    {"TqnChapter", "TqnChapterList", entry<TqnChapter, TqnChapterList>(),
     "id:long name:string book_id:long question_solve_count:int question_total_count:int "
     "type:int number:long answer_flag:long"},
    {"TqnBookInfo", "TqnBookInfoList", entry<TqnBookInfo, TqnBookInfoList>(),
     "book_name:string book_version_name:string subject_name:string number:int "
     "chapter_name:string chapter_id:long book_id:long"},
    {"TqnCover", "TqnCoverList", entry<TqnCover, TqnCoverList>(),
     "id:long apply_book_id:long cover:string cover_thumbnail:string uploader:long time:string "
     "status:int"},
    {"TqnBookType", "TqnBookTypeList", entry<TqnBookType, TqnBookTypeList>(), "id:long name:string"},
    {"TqnVolumes", "TqnVolumesList", entry<TqnVolumes, TqnVolumesList>(), "id:long name:string type:int"},
    {"TqnSort", "TqnSortList", entry<TqnSort, TqnSortList>(),
     "id:long name:string version:string book_num:int offset_num:int concern_num:int "
     "cover_photo:string device:string device_type:int"},
    {"TqnBookVersion", "TqnBookVersionList", entry<TqnBookVersion, TqnBookVersionList>(),
     "id:string name:string press_name:string press_alias:string "
     "subMatchingList:list:TqnMatchingVersionList"},
    {"TqnMatchingVersion", "TqnMatchingVersionList", entry<TqnMatchingVersion, TqnMatchingVersionList>(),
     "id:long book_version_type_id:long grade_id:long volumes_id:long grade_name:string "
     "subject_id:long cover_photo:string book_id:long create_time:string selected:boolean"},
    {"TqnOptional", "TqnOptionalList", entry<TqnOptional, TqnOptionalList>(),
     "id:int value:int info:string version:string"},
    {"TqnSuitBookSub", "TqnSuitBookSubList", entry<TqnSuitBookSub, TqnSuitBookSubList>(),
     "version:string book_version_id:long grade_id:long subject_id:long"},
    {"TqnKeyword", "TqnKeywordList", entry<TqnKeyword, TqnKeywordList>(), "keyword:string num:int"},
    {"TqnHotWord", "TqnHotWordList", entry<TqnHotWord, TqnHotWordList>(), "id:int word:string"},
    {"TqnTimeSetMeal", "TqnTimeSetMealList", entry<TqnTimeSetMeal, TqnTimeSetMealList>(),
     "id:long name:string time_num:int price:int limit_num:int intro:string "
     "period_of_validity:string begin_time:string status:int surplus:int isSnapping:int"},
    {"TqnWantBook", "TqnWantBookList", entry<TqnWantBook, TqnWantBookList>(),
     "id:long name:string cover:string add_time:string status:int buy_time:string"},
    {"TqnApplyBook", "TqnApplyBookList", entry<TqnApplyBook, TqnApplyBookList>(),
     "id:long subject_id:long grade_id:long book_version_id:long volumes_id:long "
     "cover_photo:string cover_thumbnail:string cover_uploader:long cover_upload_time:string "
     "book_name:string catalogs:string catalogs_thumbnail:string catalogs_uploader:long "
     "catalogs_upload_time:string apply_user_id:long apply_time:string complete_time:string "
     "vote_count:long local:string press:string version:string vote_num:long type:int page:int "
     "num_per_page:int book_type:int sql_type:int bar_code:string give_code:int cip:string "
     "sort_id:long fail_state:string is_apply:int cover_fail_book_id:long fail_history:string "
     "price_type:int"},
    {"TqnApplyBookMessage", "TqnApplyBookMessageList", entry<TqnApplyBookMessage, TqnApplyBookMessageList>(),
     "@TqnMessage book_id:long"},
    {"TqnApplyBookNoPassMessage", "TqnApplyBookNoPassMessageList",
     entry<TqnApplyBookNoPassMessage, TqnApplyBookNoPassMessageList>(), "@TqnMessage"},
    {"TqnErrorCorrection", "TqnErrorCorrectionList", entry<TqnErrorCorrection, TqnErrorCorrectionList>(),
     "id:long book_id:long user_id:long info:string apply_time:string reply:string "
     "reply_time:string status:int"},
    {"TqnBookComplaints", "TqnBookComplaintsList", entry<TqnBookComplaints, TqnBookComplaintsList>(),
     "id:long message:string book_id:long user_id:long time:string user_name:string "
     "head_portrait:string is_praise:boolean reply_count:long praise_count:long "
     "praiseList:list:TqnBookComplaintsPraiseList report:boolean"},
    {"TqnBookComplaintsReply", "TqnBookComplaintsReplyList",
     entry<TqnBookComplaintsReply, TqnBookComplaintsReplyList>(),
     "id:long message:string user_id:long book_complaints_id:long time:string user_name:string "
     "head_portrait:string"},
    {"TqnBookComplaintsPraise", "TqnBookComplaintsPraiseList",
     entry<TqnBookComplaintsPraise, TqnBookComplaintsPraiseList>(),
     "id:long book_complaints_id:long type:int time:string user_id:long user_name:string"},
    {"TqnBookComplaintsReport", "TqnBookComplaintsReportList",
     entry<TqnBookComplaintsReport, TqnBookComplaintsReportList>(),
     "id:long type:int time:string book_complaints_id:long user_id:long"},
    {"TqnUser", "TqnUserList", entry<TqnUser, TqnUserList>(),
     "id:long account:string password:string nickname:string score:int mobile:string sex:int "
     "head_portrait:string province_id:long city_id:long county_id:long school_id:long "
     "grade_id:long register_time:long end_time:long province:model:TqnProvince "
     "city:model:TqnCity county:model:TqnCounty school:model:TqnSchool grade:model:TqnGrade "
     "type:int sql_type:int real_name:string status:int register_type:int invite_code:string "
     "device_type:string"},
    {"TqnRegisterInfo", "TqnRegisterInfoList", entry<TqnRegisterInfo, TqnRegisterInfoList>(),
     "province_id:long city_id:long city_type:int county_id:long school_type:int "
     "school_id:long grade_id:long province_name:string city_name:string county_name:string "
     "school_name:string grade_name:string"},
    {"TqnMatchingUser", "TqnMatchingUserList", entry<TqnMatchingUser, TqnMatchingUserList>(),
     "user_id:long matching_version_id:long book_version_type_id:long subject_id:long "
     "create_time:string"},
    {"TqnTemporaryUser", "TqnTemporaryUserList", entry<TqnTemporaryUser, TqnTemporaryUserList>(),
     "id:long device_id:string end_time:long sql_type:int"},
    {"TqnAdminUser", "TqnAdminUserList", entry<TqnAdminUser, TqnAdminUserList>(),
     "id:long account:string password:string real_name:string cell_phone:string "
     "register_time:string last_login_time:string jurisdiction:int"},
    {"TqnUserRelation", "TqnUserRelationList", entry<TqnUserRelation, TqnUserRelationList>(),
     "uid:long push_id:string"},
    {"TqnConcern", "TqnConcernList", entry<TqnConcern, TqnConcernList>(),
     "uid:long book_id:long time:string"},
    {"TqnScoreRecord", "TqnScoreRecordList", entry<TqnScoreRecord, TqnScoreRecordList>(),
     "id:long user_id:long operation:int score_change:int reason:string time:string"},
    {"TqnProvince", "TqnProvinceList", entry<TqnProvince, TqnProvinceList>(), "id:long name:string type:int"},
    {"TqnCity", "TqnCityList", entry<TqnCity, TqnCityList>(), "id:long name:string parent_id:long type:int"},
    {"TqnCounty", "TqnCountyList", entry<TqnCounty, TqnCountyList>(), "id:long name:string parent_id:long"},
    {"TqnSchool", "TqnSchoolList", entry<TqnSchool, TqnSchoolList>(),
     "id:long name:string parent_id:long type:int num:long"},
    {"TqnPendingSchool", "TqnPendingSchoolList", entry<TqnPendingSchool, TqnPendingSchoolList>(),
     "@TqnSchool uid:long time:string"},
    {"TqnNewSchool", "TqnNewSchoolList", entry<TqnNewSchool, TqnNewSchoolList>(),
     "id:long school_name:string province:string dist:string city:string type:int stu_num:long"},
    {"TqnSchoolCampus", "TqnSchoolCampusList", entry<TqnSchoolCampus, TqnSchoolCampusList>(),
     "id:long campus:string campus_icon:string campus_top:string show_type:int order_num:int"},
    {"TqnSchoolInfo", "TqnSchoolInfoList", entry<TqnSchoolInfo, TqnSchoolInfoList>(),
     "id:long user_id:long school_id:long campus_id:long campus_photo:string "
     "campus_photo_thumb:string nickname:string head:string latitude:double longitude:double "
     "praise_num:int report_num:int show_type:int create_time:string "
     "praiseUserList:list:TqnUserList"},
    {"TqnSchoolInfoAction", "TqnSchoolInfoActionList", entry<TqnSchoolInfoAction, TqnSchoolInfoActionList>(),
     "id:long school_info_id:long user_id:long type:int create_time:string"},
    {"ZoneRecommendSchool", "ZoneRecommendSchoolList", entry<ZoneRecommendSchool, ZoneRecommendSchoolList>(),
     "id:long school_alias:string school_logo:string school_id:long province_id:long "
     "city_id:long county_id:long type:int create_time:string resources_num:long"},
    {"ZoneHalfGrade", "ZoneHalfGradeList", entry<ZoneHalfGrade, ZoneHalfGradeList>(),
     "id:long grade_id:long name:string num:int type:int"},
    {"ZoneSchoolYear", "ZoneSchoolYearList", entry<ZoneSchoolYear, ZoneSchoolYearList>(),
     "id:long year:string create_time:string status:int"},
    {"TqnGrade", "TqnGradeList", entry<TqnGrade, TqnGradeList>(), "id:long name:string type:int num:long"},
    {"TqnSubject", "TqnSubjectList", entry<TqnSubject, TqnSubjectList>(),
     "id:long name:string subject_logo:string selected:boolean book_list:list:TqnBookList"},
    {"RelaxArticleBase", "RelaxArticleBaseList", entry<RelaxArticleBase, RelaxArticleBaseList>(),
     "id:long title:string photo_thumbnail:string share_photo_thumbnail:string "
     "create_time:string update_time:string release_time:string praise_num:long "
     "praise_type:int comment_num:long layout_type:int type:int selected:int status:int "
     "mixed_id:long mixed_title:string mixed_relax_text:string mixed_time:string "
     "tuglie:list:RelaxArticleTuglieList top_start_time:string top_end_time:string "
     "top_type:int source:string article_num:long"},
    {"RelaxArticleTuglie", "RelaxArticleTuglieList", entry<RelaxArticleTuglie, RelaxArticleTuglieList>(),
     "id:long base_id:long photo:string relax_text:string time:string"},
    {"RelaxArticleSpecial", "RelaxArticleSpecialList", entry<RelaxArticleSpecial, RelaxArticleSpecialList>(),
     "id:long base_id:long photo_url:string relax_text:string article_id:string"},
    {"RelaxArticleMixed", "RelaxArticleMixedList", entry<RelaxArticleMixed, RelaxArticleMixedList>(),
     "id:long base_id:long title:string relax_text:string time:string praise_num:long "
     "comment_num:long"},
    {"RelaxCategory", "RelaxCategoryList", entry<RelaxCategory, RelaxCategoryList>(),
     "id:long category:string status:int num:int"},
    {"RelaxCounts", "RelaxCountsList", entry<RelaxCounts, RelaxCountsList>(),
     "id:long relax_id:long user_id:long type:int flag:int time:string"},
    {"RelaxComment", "RelaxCommentList", entry<RelaxComment, RelaxCommentList>(),
     "id:long user_id:long base_id:long content:string time:string report_num:int "
     "report_info:string status:int praise_num:long praise_flag:int "
     "subRelaxReplyList:list:RelaxCommentReplyList nickname:string head_portrait:string "
     "reply_total:long"},
    {"RelaxCommentReply", "RelaxCommentReplyList", entry<RelaxCommentReply, RelaxCommentReplyList>(),
     "id:long user_id:long content:string time:string comment_id:long reply_parent_id:long "
     "reply_user_id:long reply_user_name:string report_num:int report_info:string status:int "
     "nickname:string head_portrait:string"},
    {"RelaxCommentReport", "RelaxCommentReportList", entry<RelaxCommentReport, RelaxCommentReportList>(),
     "id:long user_id:long comment_id:long report_info:string type:int time:string"},
    {"RelaxPraise", "RelaxPraiseList", entry<RelaxPraise, RelaxPraiseList>(),
     "id:long user_id:long relax_id:long type:int flag:int time:string"},
    {"RelaxAdvert", "RelaxAdvertList", entry<RelaxAdvert, RelaxAdvertList>(),
     "id:long advert_num:int advert_sum_y:int advert_num_z:int advert_sum:int advert_type:int "
     "screen_advert:int relax_advert:int book_search_advert:int backstage_advert:int "
     "backstage_second:int ios_num_x:int ios_sum_y:int ios_num_z:int ios_sum:int "
     "advert_flag:int"},
    {"RelaxAdvertControl", "RelaxAdvertControlList", entry<RelaxAdvertControl, RelaxAdvertControlList>(),
     "id:long advert_x:int advert_y:int advert_z:int advert_sum:int advert_switch:int "
     "advert_type:int"},
    {"RelaxAdvertCounts", "RelaxAdvertCountsList", entry<RelaxAdvertCounts, RelaxAdvertCountsList>(),
     "id:long user_id:long type:int app_type:int device:string time:string advert_flag:int"},
    {"RelaxAdvertPostCounts", "RelaxAdvertPostCountsList",
     entry<RelaxAdvertPostCounts, RelaxAdvertPostCountsList>(),
     "id:long app_type:int status:int device:string type:int version:string time:string "
     "advert_flag:int"},
    {"TqnStatisticsDay", "TqnStatisticsDayList", entry<TqnStatisticsDay, TqnStatisticsDayList>(),
     "id:long device_id:long time:string type:int hasupload:int"},
    {"TqnStatisticsUV", nullptr, entry<TqnStatisticsUV, void>(),
     "id:long device_num:string time:string source_type:int hasupload:int version_num:string"},
    {"TqnDeviceCounts", "TqnDeviceCountsList", entry<TqnDeviceCounts, TqnDeviceCountsList>(),
     "id:long user_id:long mac:string device:string type:int time:string"},
    {"ZoneUserFeedback", "ZoneUserFeedbackList", entry<ZoneUserFeedback, ZoneUserFeedbackList>(),
     "id:long user_id:long object_id:long object_type:int feedback_type:int create_time:string"},
    {"TqnArticle", "TqnArticleList", entry<TqnArticle, TqnArticleList>(),
     "id:int info:string content:string tags:string grade:int stage:int title:string type:int "
     "word_num:int trample_count:int praise_count:int"},
    {"TqnArticleEnglish", "TqnArticleEnglishList", entry<TqnArticleEnglish, TqnArticleEnglishList>(),
     "id:long pid:long title:string content:string word_num:int stage:int type:int "
     "praise_num:int trample_num:int"},
    {"TqnArticleSkill", "TqnArticleSkillList", entry<TqnArticleSkill, TqnArticleSkillList>(),
     "id:long title:string info:string content:string tags:string type:int p_type:int "
     "praise_num:int trample_num:int"},
    {"TqnArticleSkillComment", "TqnArticleSkillCommentList",
     entry<TqnArticleSkillComment, TqnArticleSkillCommentList>(),
     "id:long user_id:long art_id:long content:string time:string report_num:int "
     "report_info:string status:int flag:int praise_num:long praise_flag:int "
     "subCommentReplyList:list:TqnArticleSkillCommentReplyList nickname:string "
     "head_portrait:string reply_total:long"},
    {"TqnArticleSkillCommentReply", "TqnArticleSkillCommentReplyList",
     entry<TqnArticleSkillCommentReply, TqnArticleSkillCommentReplyList>(),
     "id:long user_id:long content:string time:string comment_id:long reply_parent_id:long "
     "reply_user_id:long reply_user_name:string report_num:int report_info:string status:int "
     "nickname:string head_portrait:string"},
    {"TqnArticleAction", "TqnArticleActionList", entry<TqnArticleAction, TqnArticleActionList>(),
     "id:long article_id:long user_id:long praise_count:long trample_count:long time:string "
     "type:int"},
    {"TqnArticleSkillAction", "TqnArticleSkillActionList",
     entry<TqnArticleSkillAction, TqnArticleSkillActionList>(),
     "id:long article_skill_id:long user_id:long time:string type:int flag:int "
     "praise_count:long trample_count:long"},
    {"TqnArticleEnglishAction", "TqnArticleEnglishActionList",
     entry<TqnArticleEnglishAction, TqnArticleEnglishActionList>(),
     "id:long art_english_id:long user_id:long time:string type:int flag:int praise_num:long "
     "trample_num:long"},
    {"TqnComposition", "TqnCompositionList", entry<TqnComposition, TqnCompositionList>(),
     "id:long title:string grade_id:long type:int content:string uid:long time:string"},
    {"TqnAdvice", "TqnAdviceList", entry<TqnAdvice, TqnAdviceList>(),
     "id:long advice:string uid:long time:string reply:string reply_time:string "
     "user_name:string status:int version_type:int version_code:int advice_type:int "
     "head_portrait:string count_number:int"},
    {"TqnMyAdvice", "TqnMyAdviceList", entry<TqnMyAdvice, TqnMyAdviceList>(),
     "id:long time:string advice:string count_number:long source_type:int"},
    {"TqnAdvicePraise", "TqnAdvicePraiseList", entry<TqnAdvicePraise, TqnAdvicePraiseList>(),
     "id:long user_id:long advice_id:long time:string type:int"},
    {"AdvicePraise", "AdvicePraiseList", entry<AdvicePraise, AdvicePraiseList>(),
     "id:long user_id:long advice_id:long time:string type:int"},
    {"TqnAdviceCollection", "TqnAdviceCollectionList", entry<TqnAdviceCollection, TqnAdviceCollectionList>(),
     "id:long user_id:long advice_id:long time:string"},
    {"TqnMessage", "TqnMessageList", entry<TqnMessage, TqnMessageList>(),
     "id:long user_id:long content:string time:long unread:int type:int title:string "
     "book_id:long nickname:string head_portrait:string friend_vali:int"},
    {"TqnNotifierMessage", "TqnNotifierMessageList", entry<TqnNotifierMessage, TqnNotifierMessageList>(),
     "@TqnMessage title:string"},
    {"TqnPushMessage", "TqnPushMessageList", entry<TqnPushMessage, TqnPushMessageList>(),
     "app_key:string master_secret:string client_id:string app_id:string title:string "
     "content:string transmission_content:string img_url:string"},
    {"TqnShareInfo", "TqnShareInfoList", entry<TqnShareInfo, TqnShareInfoList>(),
     "id:long title:string content:string image_url:string target_url:string app_name:string "
     "status:int single_url:string"},
    {"TqnShare", "TqnShareList", entry<TqnShare, TqnShareList>(),
     "id:long user_id:long share_time:string share_type:int app_type:int click_tag:int"},
    {"TqnShareWork", "TqnShareWorkList", entry<TqnShareWork, TqnShareWorkList>(),
     "uid:long time:string num:int channel:int"},
    {"TqnActivites", "TqnActivitesList", entry<TqnActivites, TqnActivitesList>(),
     "id:long name:string banner_small_pixels:string banner_large_pixels:string "
     "inpage_small_pixels:string inpage_large_pixels:string target_url:string type:int "
     "shelves_type:boolean time:string order_num:int"},
    {"TqnQuestionNaire", "TqnQuestionNaireList", entry<TqnQuestionNaire, TqnQuestionNaireList>(),
     "id:long question_name:string questionNaireAnswerList:list:TqnQuestionNaireAnswerList "
     "answer_id:string question_flag:int"},
    {"TqnQuestionNaireAnswer", "TqnQuestionNaireAnswerList",
     entry<TqnQuestionNaireAnswer, TqnQuestionNaireAnswerList>(),
     "id:long question_answer:string question_naire_id:long question_num:long"},
    {"TqnQuestionNaireUser", "TqnQuestionNaireUserList",
     entry<TqnQuestionNaireUser, TqnQuestionNaireUserList>(),
     "id:long user_id:long answer_id:string question_id:long"},
    {"TqnVote", "TqnVoteList", entry<TqnVote, TqnVoteList>(), "book_id:long user_id:long"},
    {"TqnGift", "TqnGiftList", entry<TqnGift, TqnGiftList>(),
     "id:long name:string comment:string consumption_score:int"},
    {"TqnGiftApply", "TqnGiftApplyList", entry<TqnGiftApply, TqnGiftApplyList>(),
     "id:long claimer_id:long gift_id:long time:string status:int phone:string"},
    {"TqnOperate", "TqnOperateList", entry<TqnOperate, TqnOperateList>(),
     "chapter_id:long book_id:long chapter_name:string book_name:string book_thumbnail:string "
     "time:string"},
    {"TqnVersion", "TqnVersionList", entry<TqnVersion, TqnVersionList>(),
     "version:long version_name:string url:string type:int force_update:int"},
    {"TqnSubscribe", "TqnSubscribeList", entry<TqnSubscribe, TqnSubscribeList>(),
     "uid:long book_id:long time:string"},
    {"TqnWish", "TqnWishList", entry<TqnWish, TqnWishList>(), "id:long book_id:long user_id:long time:long"},
    {"TqnAD", "TqnADList", entry<TqnAD, TqnADList>(), "id:long url:string"},
    {"ACtAtTop", "ACtAtTopList", entry<ACtAtTop, ACtAtTopList>(), "user_id:long activity_id:string"},
    {"ACtAtActivity", "ACtAtActivityList", entry<ACtAtActivity, ACtAtActivityList>(),
     "id:long name:string tel:string slogan:string user_id:long photo:string "
     "photo_thumbnail:string photo_ratio:double join_time:string activity_id:string is_ok:int "
     "num:int source:int"},
    {"BCItemAtb", "BCItemAtbList", entry<BCItemAtb, BCItemAtbList>(),
     "id:long open_iid:string seller_id:long nick:string title:string price:double "
     "item_location:string seller_credit_score:int pic_url:string coupon_rate:string "
     "coupon_start_time:string coupon_end_time:string coupon_price:double "
     "commission_rate:double commission:double commission_num:string commission_volume:double "
     "volume:int shop_type:string post_flag:string promotion_price:double is_shelves:boolean "
     "cid:long sid:long creat_time:string shelves_time:string update_time:string"},
    {"BCItemAtbCounts", "BCItemAtbCountsList", entry<BCItemAtbCounts, BCItemAtbCountsList>(),
     "id:long itematb_id:long user_id:string type:int time:string"},
    {"BCItemAtbSearchCounts", "BCItemAtbSearchCountsList",
     entry<BCItemAtbSearchCounts, BCItemAtbSearchCountsList>(),
     "id:long user_id:long keyword:string result_type:boolean order_type:int creat_time:string"},
    {"BCItemAtbSearchHot", "BCItemAtbSearchHotList", entry<BCItemAtbSearchHot, BCItemAtbSearchHotList>(),
     "id:long hot_word:string order_num:long shelves_type:boolean"},
    {"BCItemAuthorityCounts", "BCItemAuthorityCountsList",
     entry<BCItemAuthorityCounts, BCItemAuthorityCountsList>(),
     "id:long user_id:string type:int flag:int time:string"},
    {"BCItemCategory", "BCItemCategoryList", entry<BCItemCategory, BCItemCategoryList>(),
     "id:long name:string sort_order:int is_shelves:boolean icon:string"},
    {"BCItemImage", "BCItemImageList", entry<BCItemImage, BCItemImageList>(),
     "id:long itematb_special_id:long special_name:string image_url:string type:int "
     "order_num:int is_shelves:boolean open_iid:string"},
    {"BCItemRecommend", "BCItemRecommendList", entry<BCItemRecommend, BCItemRecommendList>(),
     "id:long special_name:string item_count:int open_iid:string title:string price:double "
     "pic_url:string volume:int promotion_price:double shop_type:string post_flag:string "
     "iid:long type:int tags:string time:string atbList:list:BCItemAtbList"},
    {"BCItemRecommendCounts", "BCItemRecommendCountsList",
     entry<BCItemRecommendCounts, BCItemRecommendCountsList>(),
     "id:long user_id:string type:int time:string"},
    {"BCItemSpecial", "BCItemSpecialList", entry<BCItemSpecial, BCItemSpecialList>(),
     "id:long name:string item_count:int index_item_id:long sales_volume:int "
     "is_shelves:boolean"},
    {"BCItemcat", "BCItemcatList", entry<BCItemcat, BCItemcatList>(),
     "cid:long is_parent:boolean name:string parent_cid:long sort_order:int status:string "
     "taosir_cat:boolean category_id:long"},
    {"TqnDegree", "TqnDegreeList", entry<TqnDegree, TqnDegreeList>(), "degree:int"},
};

// One word of a row's field text, split into its parts. The position in the vector returned by
// fieldsOf() is the field's index in the class, so the order of these entries is part of what is
// being checked.
struct FieldSpec {
  // The JSON key exactly as it is spelled on the wire, and also the text that markOf() hashes.
  std::string key;
  // Chooses the sample value in valueText() and, through formOf(), the setter form that is
  // expected from the model.
  std::string kind;  // int ... string, model, list
  // Left empty for plain values. The tests use that emptiness as the sign that there is no nested
  // object to inspect.
  std::string type;  // the nested class of a model or list
};

// Finds a row by its class name with a linear scan, which is enough for a table of this size.
// fieldsOf() uses it to expand "@Base" words. The reference points into the static table and stays
// valid for the whole run.
const RecordCase& findCase(std::string_view name) {
  // Iterates by reference, which matters for more than cost: the function returns c, and a copy
  // made by the loop would be gone by then.
  for (const RecordCase& c : kRecords) {
    if (name == c.name) return c;
  }
  // A base without a row of its own is a mistake in the table. Throwing makes the running test
  // fail with the missing name, where an empty field list would only show up later as a puzzling
  // count mismatch.
  throw std::logic_error("no case for " + std::string(name));
}

// Turns the field text of a row into a list in index order. Inherited fields are spliced in where
// the "@Base" word stands, so writing it first gives the base's fields the lowest indexes. For
// "@TqnMessage book_id:long" the result has 12 entries: the base's 11 at 0 to 10 and the
// subclass's own book_id at 11. The base's book_id at 7 is kept as well, because both count as
// members of the class.
std::vector<FieldSpec> fieldsOf(const RecordCase& c) {
  std::vector<FieldSpec> out;
  // Splitting on whitespace is why each piece of a multi-line field text ends in a space. Adjacent
  // literals are joined without a separator, so dropping that space would fuse the last kind of
  // one piece with the first key of the next.
  std::istringstream words(c.fields);
  std::string word;
  while (words >> word) {
    // Extraction with >> yields no empty words, so reading the first character needs no length
    // check.
    if (word[0] == '@') {
      // The recursion lets a base be built on another base. It ends because a base row leads to
      // plain fields in the end; two rows that named each other would recurse without end.
      std::vector<FieldSpec> base = fieldsOf(findCase(word.substr(1)));
      out.insert(out.end(), base.begin(), base.end());
      continue;
    }
    // For "catalog_info:model:TqnCatalog" the first colon is at 12 and the second at 18, so the
    // kind is the 5 characters from 13 and the class starts at 19. Each word other than an "@"
    // word needs the first colon: without it the whole word would be taken as both key and kind.
    const std::size_t colon = word.find(':');
    const std::size_t second = word.find(':', colon + 1);
    // When there is no second colon, second is npos and the length computed here is a huge number.
    // substr() cuts it at the end of the word, so "id:long" gives the key "id" and the kind "long"
    // without a separate case.
    FieldSpec f{word.substr(0, colon), word.substr(colon + 1, second - colon - 1), ""};
    // The guard is needed because npos + 1 wraps round to 0, and substr(0) would store the entire
    // word as the class of a plain field.
    if (second != std::string::npos) f.type = word.substr(second + 1);
    out.push_back(f);
  }
  return out;
}

// The item class of a list class, by the cases' own names.
std::string itemClassOf(std::string_view listName) {
  // Matches on the list name and answers with the record name of the same row, so the item class
  // of a nested list is not written a second time in the field text. For "TqnDegreeList" it gives
  // "TqnDegree".
  for (const RecordCase& c : kRecords) {
    // The null check has to come first, because comparing a string_view with a null character
    // pointer is undefined behaviour, and the row of TqnStatisticsUV holds one.
    if (c.listName != nullptr && listName == c.listName) return c.name;
  }
  // An unknown list class gives an empty name, which then fails the comparison with the class name
  // of the real item.
  return "";
}

// Computes the number by which a model is asked for a key: a hash with multiplier 31, equal to
// Java's String.hashCode for ASCII keys. For "id" it is 105 * 31 + 100 = 3355. The test works the
// mark out from the key text by itself, so a model that answers to a different number for that key
// is caught.
std::int64_t markOf(std::string_view key) {
  // Unsigned on purpose: longer keys overflow 32 bits, and only unsigned arithmetic is defined to
  // wrap round.
  std::uint32_t h = 0;
  // The cast to unsigned char keeps bytes above 127 from being added as negative numbers on
  // platforms where char is signed.
  for (char ch : key) h = h * 31u + static_cast<unsigned char>(ch);
  // The sum is reinterpreted as signed 32 bits before it is widened, so marks with the top bit set
  // come out negative. "status" accumulates to 3402485746 and returns -892481550. Widening the
  // unsigned value directly would give a positive number that no longer equals the signed mark.
  return static_cast<std::int32_t>(h);
}

// Records which setter form a model hands one field to.
class Recorder : public AQField, public IQFieldSetter {
 public:
  // One setter call as the model made it. Plain values are not stored, because only the key and
  // the chosen form are compared here; the values themselves are covered by the JSON round trip.
  struct Call {
    std::string key;
    // Equals the declared kind for the keyed setters of plain values, "model" for nested objects
    // and lists, and "kept" or "element" for forms that no declared field may use. Since those two
    // words are not kinds, a field arriving that way fails the comparison.
    std::string form;
    // Filled only by the keyed setModelValue(). Holding the shared pointer lets a test look at the
    // nested object after the recorder itself is gone.
    QModelPtr model;
  };
  // A vector and not a single slot, so that a model which answers one request twice, or not at
  // all, can be told apart from a correct one.
  std::vector<Call> calls;

  // The keyed setters ignore the flag and the value, so a field is recorded even when nothing has
  // been read into the record yet. The index check depends on this, as it runs on a fresh object.
  void setIntValue(bool, std::string_view key, std::int64_t) override { add(key, "int"); }
  void setLongValue(bool, std::string_view key, std::int64_t) override { add(key, "long"); }
  void setFloatValue(bool, std::string_view key, float) override { add(key, "float"); }
  void setDoubleValue(bool, std::string_view key, double) override { add(key, "double"); }
  void setBooleanValue(bool, std::string_view key, bool) override { add(key, "boolean"); }
  // Receives values in generic form instead of as a declared kind. It is recorded under "kept" so
  // that a field wrongly handed over this way differs from each expected form.
  void setBaseValue(std::string_view key, const QBaseValue&) override { add(key, "kept"); }
  void setStringValue(std::string_view key, const std::string*) override { add(key, "string"); }
  // A nested list comes through here too, since a list is itself a model. This is why formOf()
  // maps "list" to "model", and why telling the two apart is left to the checks on the object.
  void setModelValue(std::string_view key, const QModelPtr& value) override { add(key, "model", value); }
  void setObjectValue(std::string_view key, const QObjectValue&) override { add(key, "kept"); }
  // The overloads without a key take bare elements. A model handing over one of its named fields
  // has no reason to use them, so they are recorded with an empty key and the form "element",
  // which makes both comparisons fail. They have to exist because the interface declares them.
  void setIntValue(std::int64_t) override { add("", "element"); }
  void setLongValue(std::int64_t) override { add("", "element"); }
  void setFloatValue(float) override { add("", "element"); }
  void setDoubleValue(double) override { add("", "element"); }
  void setBooleanValue(bool) override { add("", "element"); }
  void setBaseValue(const QBaseValue&) override { add("", "element"); }
  void setStringValue(const std::string*) override { add("", "element"); }
  void setModelValue(const QModelPtr&) override { add("", "element"); }
  void setObjectValue(const QObjectValue&) override { add("", "element"); }

 private:
  // The common end of all setters. The key is copied into a string because the view need not
  // outlive the call that passed it.
  void add(std::string_view key, const char* form, QModelPtr model = nullptr) {
    calls.push_back({std::string(key), form, std::move(model)});
  }
};

// The field named by an index, or by a key mark (the recorder's flag says which).
Recorder::Call obtain(const AQBaseModel& model, std::int64_t mark, bool isIndexMark = false) {
  Recorder recorder;
  // Must come before onObtainField(), which takes the number but no flag. The recorder is the one
  // place where the model can find out how to read the number.
  recorder.setMark(isIndexMark, mark, nullptr);
  model.onObtainField(mark, recorder);
  // Anything but exactly one call is turned into a form such as "calls: 0" or "calls: 2". That
  // text matches no kind, so the normal comparison fails and prints the count, and front() is not
  // reached on an empty vector. The test for the index past the end expects "calls: 0" explicitly.
  if (recorder.calls.size() != 1) return {"", "calls: " + std::to_string(recorder.calls.size()), nullptr};
  return recorder.calls.front();
}

// Translates a declared kind into the form the recorder notes. Only "list" differs, because there
// is no setter of its own for lists; the other kinds are spelled like their forms.
std::string formOf(const FieldSpec& f) { return f.kind == "list" ? "model" : f.kind; }

// Gives the JSON text for a field, already in the exact spelling the serializer is expected to
// produce, since the output is compared as text. Where the kind allows it, the index goes into the
// value, so two int, long or string fields that are mixed up in storage give a different text.
std::string valueText(const FieldSpec& f, std::size_t index) {
  // Starts at 1 so that the first field does not hold 0, which could be mistaken for a number that
  // was not read.
  if (f.kind == "int") return std::to_string(index + 1);
  // Three thousand million does not fit in a signed 32-bit integer, whose largest value is
  // 2147483647. A long field that is narrowed anywhere on the way in or out therefore changes its
  // text. Index 2 gives 3000000002.
  if (f.kind == "long") return std::to_string(3000000000LL + static_cast<long long>(index));
  // 1.5, like 2.25 for double, is an exact binary fraction, so reading and printing cannot
  // introduce a rounding difference. The six decimals are part of the expected output format.
  if (f.kind == "float") return "1.500000";
  if (f.kind == "double") return "2.250000";
  if (f.kind == "boolean") return "true";
  if (f.kind == "string") return "\"v" + std::to_string(index) + "\"";
  // An empty object is enough for a nested record: its class can be checked, and with no fields
  // set it is expected to write back as the same two characters.
  if (f.kind == "model") return "{}";
  // What remains is a list. It gets one empty item, because an empty array would leave no element
  // from which to check the item class.
  return "[{}]";
}

// Every declared key once, in index order; a redeclared key stands where the
// subclass's field is, as the base's own storage stays empty on reading.
std::string fullJson(const std::vector<FieldSpec>& fields) {
  std::string text = "{";
  for (std::size_t i = 0; i < fields.size(); ++i) {
    bool later = false;
    // Looks only at higher indexes, so of several equal keys the last one stays. The inner scan
    // makes the function quadratic, which does not matter for a few dozen fields.
    for (std::size_t j = i + 1; j < fields.size(); ++j) later = later || fields[j].key == fields[i].key;
    if (later) continue;
    // Tests the text and not the index, because the first field may itself have been skipped. A
    // comma chosen by i > 0 would then produce "{," at the start.
    if (text.size() > 1) text += ",";
    text += "\"" + fields[i].key + "\":" + valueText(fields[i], i);
  }
  return text + "}";
}

// Guards the table and not the classes. The other tests loop over the rows, so a row or field
// removed by accident would simply be checked no longer and they would still pass. Whoever adds a
// record, a list class or a field has to raise the totals below.
TEST(AllRecords, TheTablesHoldEveryClass) {
  std::size_t fields = 0;
  std::size_t lists = 0;
  for (const RecordCase& c : kRecords) {
    // Reads the raw text and not fieldsOf(), because inherited fields must not be counted again.
    // An "@" word adds 0, so "@TqnSchool uid:long time:string" contributes 2 fields, while the
    // five of TqnSchool are counted in its own row.
    std::istringstream words(c.fields);
    std::string word;
    while (words >> word) fields += word[0] == '@' ? 0 : 1;
    if (c.listName != nullptr) ++lists;
  }
  EXPECT_EQ(std::size(kRecords), 130u);
  EXPECT_EQ(fields, 1018u);
  // One fewer than the records, as TqnStatisticsUV is the row without a list class.
  EXPECT_EQ(lists, 129u);
}

// Takes each class through its whole contract with a single object: first the fields by index
// while it is empty, then the JSON round trip, then the fields by mark. The order matters for the
// last step, because the nested objects it examines are the ones created by reading the JSON.
TEST(AllRecords, EveryKeyAndKindReadsAndWritesBack) {
  for (const RecordCase& c : kRecords) {
    // All classes share one test, so the class name is attached to each failure inside the loop
    // body. Without it a message such as "index 4" could not be traced to a row.
    SCOPED_TRACE(c.name);
    const std::vector<FieldSpec> fields = fieldsOf(c);
    QModelPtr record = c.make.record();
    // Both sides are C strings, so the comparison has to be by content. EXPECT_EQ would compare
    // the two addresses.
    EXPECT_STREQ(record->className(), c.name);
    // Inherited fields are part of the count, which is why the expanded list is used. This is an
    // ASSERT because a wrong count shifts the indexes and would bury the cause under follow-up
    // failures; it ends the test for the remaining rows too.
    ASSERT_EQ(record->getMemberCount(), static_cast<std::int64_t>(fields.size()));

    // By index, each field in its kind's setter form under its key.
    for (std::size_t i = 0; i < fields.size(); ++i) {
      // The flag marks the number as an index. The request works on the empty record because the
      // recorder does not look at values.
      const Recorder::Call call = obtain(*record, static_cast<std::int64_t>(i), true);
      EXPECT_EQ(call.key, fields[i].key) << "index " << i;
      EXPECT_EQ(call.form, formOf(fields[i])) << "index " << i;
    }
    // One past the last index must be answered with no call at all. Together with the member count
    // this pins the upper end: a class with an extra field that its count leaves out would answer
    // here.
    EXPECT_EQ(obtain(*record, static_cast<std::int64_t>(fields.size()), true).form, "calls: 0");

    // Used for reading and again as the expectation, so the two cannot differ through a mistake in
    // one copy.
    const std::string text = fullJson(fields);
    json().deserialize(text, record);
    // An exact text comparison also checks the order of the keys, the number formats and the
    // absence of blanks, and not just the values.
    EXPECT_EQ(json().serialize(*record), text);
    // Keys without a declared field are held separately by the record and could be written back
    // from there. The text alone might then match even with a mistyped key in the class, so the
    // number of such leftovers has to be 0.
    EXPECT_EQ(record->getGettersSize(), 0u) << "a key the class does not declare was kept";

    // By mark, each key reaches its field; nested values are the declared classes.
    for (const FieldSpec& f : fields) {
      // A redeclared key occurs twice in this list and is asked for twice with the same mark. The
      // model must answer once each time, and since both requests reach the same field, the base's
      // and the subclass's declaration have to be of one kind.
      const Recorder::Call call = obtain(*record, markOf(f.key));
      EXPECT_EQ(call.key, f.key);
      EXPECT_EQ(call.form, formOf(f)) << f.key;
      // Plain values end here; what follows needs a nested object.
      if (f.type.empty()) continue;
      // Has to stop the test, as the next statement dereferences the pointer. A nested value that
      // was read but not stored in its field shows up here.
      ASSERT_NE(call.model, nullptr) << f.key;
      // The expected name is a std::string, so EXPECT_EQ compares the text here, unlike the check
      // of the record's own class name above.
      EXPECT_EQ(call.model->className(), f.type) << f.key;
      if (f.kind == "list") {
        // The recorder saw only a model, so this cast is what separates a list from a record. A
        // field declared as a list but implemented as a plain model gives null.
        const auto* list = dynamic_cast<const AQListModel*>(call.model.get());
        ASSERT_NE(list, nullptr) << f.key;
        // The input held "[{}]", so exactly one item must have arrived. The check also protects
        // get(0) below from an empty list.
        ASSERT_EQ(list->size(), 1u) << f.key;
        // Confirms that the list built its item as the class its own row declares. For
        // subAnswerPathList, the type ZoneAnswerPathList leads to ZoneAnswerPath.
        EXPECT_EQ(list->get(0)->className(), itemClassOf(f.type)) << f.key;
      }
    }

    // Handles the row without a list class before the factory is called, since calling the empty
    // function would throw.
    if (c.listName == nullptr) {
      // Catches a row that names no list although entry() was given one, which would otherwise
      // leave that list class untested.
      EXPECT_FALSE(c.make.list);
      continue;
    }
    const auto list = c.make.list();
    EXPECT_STREQ(list->className(), c.listName);
    // Asks the list directly for a new item, without JSON. This covers the many list classes that
    // no record uses as a nested field, and ties each to the record of its own row.
    EXPECT_STREQ(list->createItemModel()->className(), c.name);
  }
}

// Sends each nested field the wrong kind of JSON container and expects the declared class all the
// same, so the class must come from the field and not from the bracket in the input. With
// {"catalog_info":[]} the book still has to hold a TqnCatalog, and with {"answer_list":{}} a
// TqnUserAnswer still has to hold a TqnUserAnswerPathList.
TEST(AllRecords, NestedFieldsTakeTheirClassWhicheverBracket) {
  // Counts the fields that were really exercised, for the comparison after the loops.
  int nested = 0;
  for (const RecordCase& c : kRecords) {
    for (const FieldSpec& f : fieldsOf(c)) {
      if (f.type.empty()) continue;
      // Names the key as well as the class, because a record can have several nested fields;
      // TqnUser alone has five.
      SCOPED_TRACE(std::string(c.name) + " " + f.key);
      ++nested;
      // A new record for each field, so that an object left by the previous field or a leftover
      // value cannot influence the result.
      QModelPtr record = c.make.record();
      // The other bracket than the kind's own.
      json().deserialize("{\"" + f.key + "\":" + (f.kind == "model" ? "[]" : "{}") + "}", record);
      const Recorder::Call call = obtain(*record, markOf(f.key));
      // Stops before the dereference when the mismatched container left the field unset.
      ASSERT_NE(call.model, nullptr);
      EXPECT_EQ(call.model->className(), f.type);
      // The mismatched value must be absorbed by the field. If it were put among the undeclared
      // values instead, the record would report one leftover here.
      EXPECT_EQ(record->getGettersSize(), 0u);
    }
  }
  // Shows that the loops did real work: a change in the field text or its parsing that emptied the
  // type of each field would otherwise pass with nothing checked. The total is 6 models and 16
  // lists. A nested field in a base would count once more for each row that includes the base, but
  // the bases named here, TqnMessage and TqnSchool, have none.
  EXPECT_EQ(nested, 22);
}

}  // namespace all_records_test
