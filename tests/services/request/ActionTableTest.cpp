/*
 * Calls each request operation once logged in and once logged out, and compares what the scripted
 * server received with a table of expected requests. A row names the operation's selector, its
 * protocol number, a closure that makes the call, the argument text and the upload keys. The test
 * looks the selector up in the application's action table to learn which requester to use, runs
 * the closure, and checks the request's text, files and path. At the end the selectors reached
 * must equal those in the action table, so neither side can gain an entry alone.
 */
#include <gtest/gtest.h>

#include <set>

#include "models/book/BookApplications.h"
#include "models/book/Books.h"
#include "models/book/ZoneAnswers.h"
#include "models/community/ActivitiesAndOthers.h"
#include "tests/services/request/RequestFixture.h"

namespace {

using Call = std::function<void(TqnReqManager&, const std::string& name, TqnReqManager::Listener)>;

// One operation called with distinct values for its parameters, and the
// "args" the stand-in must receive, logged in (user 42) and logged out.
// Where a parameter names a user it is 42: the stand-in refuses another
// user's id from this device.
struct Op {
  // The key into the application's action table. The protocol number could not serve, as some
  // operations share one: 101336 belongs to both forms of checkUserInfoWithName, and 101426 to
  // getBookById and getBookByIdWithName.
  const char* selector;
  // Written out here and not read from the row that is looked up, so a wrong number in the action
  // table shows as a difference.
  std::int64_t protocol;
  // The test supplies the requester name and the listener, and the closure fixes all the other
  // parameters. Operations take the name and listener at different positions, which the closure
  // hides from the loop.
  Call call;
  // Compared as text, so the order of an object's members, the spacing and the escaping count, not
  // just the values. A null pointer here means that the text is not compared at all, which is for
  // records that contain local paths.
  const char* args;                                              // "none": no argument list at all
  // Needed where the operation adds the current user by itself. The replacement differs by
  // operation: searchSuit sends -1, setUserIdfaWithName sends 0, and
  // getAnswerPathListAndAnswerDetail leaves the element out. A user passed in by the caller stays
  // the same in both runs.
  const char* argsLoggedOut = nullptr;                           // nullptr: as logged in
  // An empty list is not the same as no value: it stands for a multipart request with no file in
  // it. A row that sets this field must also fill argsLoggedOut, usually with nullptr, because the
  // fields are given by position.
  std::optional<std::vector<std::string>> files = std::nullopt;  // upload keys; nullopt: no upload set
};

// A record with nothing but an id, which goes out as {"id":1} for u(1). It is a TqnUser even where
// the operation is about a question or a paper, since these rows only check that the record lands
// at the right place in the arguments.
QModelPtr u(std::int64_t id) {
  auto user = std::make_shared<TqnUser>();
  user->setId(id);
  return user;
}

// For operations where the record's own class matters. A TqnBook with id 1 goes out with more than
// its id: type 3, the device and the device type appear as well, which u(1) would not show. The
// class needs a default constructor and setId.
template <class T>
std::shared_ptr<T> withId(std::int64_t id) {
  auto record = std::make_shared<T>();
  record->setId(id);
  return record;
}

// Makes the optional field hold a list even when there are no keys. Writing plain braces in a row
// would leave the optional without a value, so keys({}) is how a row says "multipart, but no
// files".
std::vector<std::string> keys(std::initializer_list<const char*> list) { return {list.begin(), list.end()}; }

constexpr const char* kDevice = R"("device":"6F9619FF-8B86-D011-B42D-00C04FC964FF")";

// Adds the upload files and the table to the request fixture. The expected text is built from the
// row's own fields and never from the action table, which keeps the two sides of the comparison
// independent.
class ActionTable : public reqfix::RequestFixture {
 protected:
  // Three separate files, so that rows with several uploads can pass a different path for each
  // part. The uploads are expected to report a length of 4, so files of another size would break
  // the rows that compare the request text.
  std::string a_ = upload("a.jpg"), b_ = upload("b.jpg"), c_ = upload("c.jpg");

  // Not static, because the upload rows need this fixture's file paths.
  std::vector<Op> ops();

  // The exact "req" text the table's row must produce.
  static std::string expectedReq(const Op& op, const char* args) {
    // The members come in a fixed order: protocol, type, args, files. The type is 0 for every row.
    // For getUnreadMessage the result is {"protocol":101547,"type":0,"args":[42]}.
    std::string req = R"({"protocol":)" + std::to_string(op.protocol) + R"(,"type":0)";
    // args must not be null here, as a std::string is made from it; the caller tests for that
    // first. For "none" the key itself is left out, so getKeywordListWithName gives
    // {"protocol":101423,"type":0}, while "[]" still writes an empty list.
    if (std::string(args) != "none") req += std::string(R"(,"args":)") + args;
    // Tests whether there is an upload set, not whether it has entries. uploadApplyBookNewWithName
    // without a cover has the set but no keys, and its text ends with "files":{}.
    if (op.files) {
      req += R"(,"files":{)";
      for (std::size_t i = 0; i < op.files->size(); ++i) {
        // The comma goes in front of each key but the first. For qf1 and qf2 this yields
        // "qf1":{"length":4},"qf2":{"length":4}, in the order of the row's list, so a change of
        // upload order fails the comparison.
        req += (i ? "," : "") + std::string("\"") + (*op.files)[i] + R"(":{"length":4})";
      }
      req += "}";
    }
    return req + "}";
  }
};

// Builds the whole table anew on each call. Records are made inside the closures, when an
// operation is called, so the logged-in and logged-out runs do not share them. To add an
// operation, add a row here with distinct values for its parameters, so that two swapped arguments
// cannot go unnoticed.
std::vector<Op> ActionTable::ops() {
  // A function and not a ready book: each call gets a fresh record, and nothing an operation might
  // set on it can carry over to the next row.
  const auto book = [] { return withId<TqnBook>(1); };
  // Local copies that the closures capture by value. The returned table outlives this function, so
  // a captured reference to these locals would dangle by the time the row is run.
  const std::string a = a_, b = b_, c = c_;
  // The order on the wire is not always the parameter order, and the distinct values make that
  // visible. getHotAnswerWithPage takes page 2 and size 20 but sends [20,2];
  // getBookComplaintsWithID takes the user second and sends it last, as [11,20,3,42]. Ids such as
  // 8589934592, which is 2 to the power of 33, do not fit in 32 bits, so a narrowing conversion
  // anywhere on the way would change the text.
  return {
      // ---- account, user and messages ----
      {"loginWithName:user:listener:", 110001, [](auto& m, auto& n, auto l) { m.loginWithName(n, u(1), l); },
       R"([{"id":1}])"},
      {"otherLoginWithName:user:listener:", 110020,
       [](auto& m, auto& n, auto l) { m.otherLoginWithName(n, u(1), l); }, R"([{"id":1}])"},
      {"checkUserInfoWithName:user:listener:", 101336,
       [](auto& m, auto& n, auto l) { m.checkUserInfoWithName(n, u(1), l); }, R"([{"id":1}])"},
      {"registerWithName:user:code:listener:", 101319,
       [](auto& m, auto& n, auto l) {
         // Built by hand since u() sets an id, and this row wants a user that has a portrait and
         // no id: the expected object has head_portrait as its one member.
         auto user = std::make_shared<TqnUser>();
         // The portrait is a web address and not a local path, yet the row expects both things:
         // the address stays in the arguments, with its slashes escaped as \/, and a head_photo
         // part goes along with the request.
         user->setHeadPortrait("https://pics.example/1.jpg");
         // The code is the second element of the arguments, after the user, as in the order of the
         // parameters.
         m.registerWithName(n, user, std::string("INV"), l);
       },
       R"([{"head_portrait":"https:\/\/pics.example\/1.jpg"},"INV"])", nullptr, keys({"head_photo"})},
      {"updateUserInfoWithName:user:listener:", 101331,
       [](auto& m, auto& n, auto l) { m.updateUserInfoWithName(n, u(42), l); }, R"([{"id":42}])"},
      {"updateUserRealName:user:listener:", 101463,
       [](auto& m, auto& n, auto l) { m.updateUserRealName(n, u(42), l); }, R"([{"id":42}])"},
      {"updateUserHeadWithName:user:photo:listener:", 101566,
       [a](auto& m, auto& n, auto l) { m.updateUserHeadWithName(n, u(42), a, l); }, R"([{"id":42}])", nullptr,
       keys({"head_photo"})},
      {"getUserScoreWithName:user:listener:", 101354,
       [](auto& m, auto& n, auto l) { m.getUserScoreWithName(n, u(42), l); }, R"([{"id":42}])"},
      {"getLoginInfoWithName:user:listener:", 110018,
       [](auto& m, auto& n, auto l) { m.getLoginInfoWithName(n, u(42), l); }, R"([{"id":42}])"},
      {"getMessageWithName:msgId:listener:", 101460,
       [](auto& m, auto& n, auto l) { m.getMessageWithName(n, 8589934592, l); }, "[8589934592]"},
      {"getUnreadMessage:name:listener:", 101547,
       [](auto& m, auto& n, auto l) { m.getUnreadMessage(42, n, l); }, "[42]"},
      {"getUserSingleApplyBookWithName:BookId:listener:", 101466,
       [](auto& m, auto& n, auto l) { m.getUserSingleApplyBookWithName(n, 11, l); }, "[11]"},
      {"getUserSingleUploadBookWithName:BookId:listener:", 101464,
       [](auto& m, auto& n, auto l) { m.getUserSingleUploadBookWithName(n, 11, l); }, "[11]"},
      {"loginWithTaskWithName:user:listener:", 101320,
       [](auto& m, auto& n, auto l) { m.loginWithTaskWithName(n, u(42), l); }, R"([{"id":42}])"},
      {"checkUserInfoWithName:user:Files:listener:", 101336,
       [](auto& m, auto& n, auto l) { m.checkUserInfoWithName(n, u(1), std::make_shared<QFilesData>(), l); },
       R"([{"id":1}])"},
      {"getScoreRecordListWithName:user:listener:", 101325,
       [](auto& m, auto& n, auto l) { m.getScoreRecordListWithName(n, u(42), l); }, R"([{"id":42}])"},
      {"applyGiftWithName:gift:user:listener:", 101326,
       [](auto& m, auto& n, auto l) { m.applyGiftWithName(n, u(1), u(42), l); }, R"([{"id":1},{"id":42}])"},
      {"getPendingResultWithName:user:listener:", 101353,
       [](auto& m, auto& n, auto l) { m.getPendingResultWithName(n, u(42), l); }, R"([{"id":42}])"},
      {"getNicknameWithName:user:listener:", 101382,
       [](auto& m, auto& n, auto l) { m.getNicknameWithName(n, u(42), l); }, R"([{"id":42}])"},
      {"addUserAttendanceWithName:uid:listener:", 101457,
       [](auto& m, auto& n, auto l) { m.addUserAttendanceWithName(n, 42, l); }, "[42]"},
      {"getRegisterInviteWithName:Invite:listener:", 101524,
       [](auto& m, auto& n, auto l) { m.getRegisterInviteWithName(n, std::string("i"), l); }, R"(["i"])"},
      {"getWeekRanks:listener:", 101534, [](auto& m, auto& n, auto l) { m.getWeekRanks(n, l); }, "[]"},
      {"getLoginShowQQWithBuildID:name:listener:", 101543,
       [](auto& m, auto& n, auto l) { m.getLoginShowQQWithBuildID(std::string("b7"), n, l); }, R"(["b7"])"},
      {"getUserType:name:listener:", 101570, [](auto& m, auto& n, auto l) { m.getUserType(u(1), n, l); },
       R"([{"id":1}])"},
      {"setUserIdfaWithName:listener:", 101614, [](auto& m, auto& n, auto l) { m.setUserIdfaWithName(n, l); },
       R"([42,"IDFA-1"])", R"([0,"IDFA-1"])"},

      // ---- books, answers and search ----
      {"searchAnswer:name:listener:", 200001, [](auto& m, auto& n, auto l) { m.searchAnswer(u(1), n, l); },
       R"([{"id":1},{"id":42,"grade_id":7}])", R"([{"id":1}])"},
      {"searchBookBarcode:name:listener:", 200002,
       [](auto& m, auto& n, auto l) { m.searchBookBarcode(u(1), n, l); }, R"([{"id":1}])"},
      {"getRecommendKeywordListWithKeyword:reqIndex:name:listener:", 200005,
       [](auto& m, auto& n, auto l) { m.getRecommendKeywordListWithKeyword(std::string("数学"), 3, n, l); },
       R"(["数学",3])"},
      {"getHotAnswerWithPage:pageNum:name:listener:", 110024,
       [](auto& m, auto& n, auto l) { m.getHotAnswerWithPage(2, 20, n, l); }, "[20,2]"},
      {"getZoneRecommendBook:name:listener:", 110022,
       [](auto& m, auto& n, auto l) { m.getZoneRecommendBook(u(42), n, l); }, R"([{"id":42}])"},
      {"searchSuit:suit:page:pageNumber:listener:", 101549,
       [](auto& m, auto& n, auto l) { m.searchSuit(n, withId<TqnSort>(1), 2, 20, l); },
       R"([{"id":1,"device":"IDFA-1","device_type":1},2,20,42])",
       R"([{"id":1,"device":"IDFA-1","device_type":1},2,20,-1])"},
      {"getSortListByScan:version:page:pageNum:listener:", 101553,
       [](auto& m, auto& n, auto l) { m.getSortListByScan(n, std::string("S9"), 1, 20, l); },
       R"(["S9",1,20])"},
      {"getSeriesHotSearchListWithName:page:pageNum:listener:", 101571,
       [](auto& m, auto& n, auto l) { m.getSeriesHotSearchListWithName(n, 0, 20, l); }, "[0,20]"},
      {"getAnswerPathListAndAnswerDetail:name:listener:", 110023,
       [](auto& m, auto& n, auto l) { m.getAnswerPathListAndAnswerDetail(u(1), n, l); }, R"([{"id":1},42])",
       R"([{"id":1}])"},
      {"getAnswerRecommendWithUser:type:name:listener:", 110042,
       [](auto& m, auto& n, auto l) { m.getAnswerRecommendWithUser(u(42), 0, n, l); }, R"([{"id":42}])"},
      {"collectRecommendAnswerList:name:listener:", 110043,
       [](auto& m, auto& n, auto l) { m.collectRecommendAnswerList(u(1), n, l); }, R"([{"id":1}])"},
      {"getBookVersionSubjectListWithUserID:name:listener:", 110038,
       [](auto& m, auto& n, auto l) { m.getBookVersionSubjectListWithUserID(42, n, l); }, "[42]"},
      {"getBookVersionListWithUserID:subjectId:name:listener:", 110045,
       [](auto& m, auto& n, auto l) { m.getBookVersionListWithUserID(42, 5, n, l); }, "[42,5]"},
      {"setBookVersionWithMatchingUser:name:listener:", 110036,
       [](auto& m, auto& n, auto l) { m.setBookVersionWithMatchingUser(u(1), n, l); }, R"([{"id":1}])"},
      {"getBookById:book:listener:", 101426, [](auto& m, auto& n, auto l) { m.getBookById(n, u(1), l); },
       R"([{"id":1}])"},
      {"getBookChapterListWithName:BookId:listener:", 2194,
       [](auto& m, auto& n, auto l) { m.getBookChapterListWithName(n, 11, l); }, "[11]"},
      {"getChapterListWithName:book:listener:", 101322,
       [](auto& m, auto& n, auto l) { m.getChapterListWithName(n, u(1), l); }, R"([{"id":1}])"},
      {"getQuestionListWithName:chapter:listener:", 101323,
       [](auto& m, auto& n, auto l) { m.getQuestionListWithName(n, u(1), l); }, R"([{"id":1}])"},
      // Only a second file: it goes under the first key.
      {"answerQuestionWithName:question:file1:file2:listener:", 101324,
       [b](auto& m, auto& n, auto l) { m.answerQuestionWithName(n, u(1), std::nullopt, b, l); },
       R"([{"id":1}])", nullptr, keys({"qf1"})},
      {"applyQuestionWithName:question:file1:file2:listener:", 101344,
       [a, b](auto& m, auto& n, auto l) { m.applyQuestionWithName(n, u(1), a, b, l); }, R"([{"id":1}])",
       nullptr, keys({"qf1", "qf2"})},
      {"getAnswersWithName:question:user:listener:", 101328,
       [](auto& m, auto& n, auto l) { m.getAnswersWithName(n, u(1), u(42), l); }, R"([{"id":1},{"id":42}])"},
      {"getQuestionsWithName:question:listener:", 101352,
       [](auto& m, auto& n, auto l) { m.getQuestionsWithName(n, u(1), l); }, R"([{"id":1}])"},
      {"getQuestionByNumberWithName:question:listener:", 101379,
       [](auto& m, auto& n, auto l) { m.getQuestionByNumberWithName(n, u(1), l); }, R"([{"id":1}])"},
      {"getBookStandardAnswerWithName:book:listener:", 101404,
       [](auto& m, auto& n, auto l) { m.getBookStandardAnswerWithName(n, u(1), l); }, R"([{"id":1}])"},
      {"getStandardAnswerByIdWithName:answer:listener:", 101405,
       [](auto& m, auto& n, auto l) { m.getStandardAnswerByIdWithName(n, u(1), l); }, R"([{"id":1}])"},
      {"getBookByIdWithName:book:listener:", 101426,
       [](auto& m, auto& n, auto l) { m.getBookByIdWithName(n, u(1), l); }, R"([{"id":1}])"},
      {"addConcernWithName:concern:listener:", 101398,
       [](auto& m, auto& n, auto l) { m.addConcernWithName(n, u(1), l); }, R"([{"id":1}])"},
      {"deleteConcernWithName:concern:listener:", 101399,
       [](auto& m, auto& n, auto l) { m.deleteConcernWithName(n, u(1), l); }, R"([{"id":1}])"},
      {"deleteMyConcernBooks:name:listener:", 101544,
       [](auto& m, auto& n, auto l) { m.deleteMyConcernBooks(u(1), n, l); }, R"([{"id":1}])"},
      {"getKeywordListWithName:listener:", 101423,
       [](auto& m, auto& n, auto l) { m.getKeywordListWithName(n, l); }, "none"},
      {"addUserWishWithName:wish:listener:", 101429,
       [](auto& m, auto& n, auto l) { m.addUserWishWithName(n, u(1), l); }, R"([{"id":1}])"},
      {"getUserWishListWithName:user:num:page:listener:", 101431,
       [](auto& m, auto& n, auto l) { m.getUserWishListWithName(n, u(42), 20, 3, l); },
       R"([{"id":42},20,3])"},
      {"getBookWishNumWithName:book:listener:", 101434,
       [](auto& m, auto& n, auto l) { m.getBookWishNumWithName(n, u(1), l); }, R"([{"id":1}])"},
      {"searchBookBarcodeWithName:book:listener:", 101436,
       [book](auto& m, auto& n, auto l) { m.searchBookBarcodeWithName(n, book(), l); },
       R"([{"id":1,"type":3,"device":"IDFA-1","device_type":1},42])",
       R"([{"id":1,"type":3,"device":"IDFA-1","device_type":1},-1])"},
      {"searchBookInfoWithName:book:listener:", 101580,
       [book](auto& m, auto& n, auto l) { m.searchBookInfoWithName(n, book(), l); },
       R"([{"id":1,"type":3,"device":"IDFA-1","device_type":1},{"id":42,"grade_id":7}])",
       R"([{"id":1,"type":3,"device":"IDFA-1","device_type":1}])"},
      {"searchBookSuitInfos:book:listener:", 101548,
       [](auto& m, auto& n, auto l) { m.searchBookSuitInfos(n, u(1), l); }, R"([{"id":1}])"},
      {"getUserRecommendBookListWithName:gid:num:page:listener:", 101451,
       [](auto& m, auto& n, auto l) { m.getUserRecommendBookListWithName(n, 11, 20, 3, l); }, "[11,20,3]"},
      {"unlockBookWithName:uid:bid:listener:", 101456,
       [](auto& m, auto& n, auto l) { m.unlockBookWithName(n, 42, 12, l); }, "[42,12]"},
      {"addErrorConrrotionWithName:correction:listener:", 101493,
       [](auto& m, auto& n, auto l) { m.addErrorConrrotionWithName(n, u(1), l); }, R"([{"id":1}])"},
      {"getCatalogAndBook:name:listener:", 101520,
       [](auto& m, auto& n, auto l) { m.getCatalogAndBook(11, n, l); }, "[11]"},
      {"getBookComplaintsWithID:userID:name:num:page:listener:", 101537,
       [](auto& m, auto& n, auto l) { m.getBookComplaintsWithID(11, 42, n, 20, 3, l); }, "[11,20,3,42]"},
      {"addBookComplaints:name:listener:", 101538,
       [](auto& m, auto& n, auto l) { m.addBookComplaints(u(1), n, l); }, R"([{"id":1}])"},
      {"addBookComplaintsPraise:name:listener:", 101539,
       [](auto& m, auto& n, auto l) { m.addBookComplaintsPraise(u(1), n, l); }, R"([{"id":1}])"},
      {"addBookComplaintsReply:name:listener:", 101540,
       [](auto& m, auto& n, auto l) { m.addBookComplaintsReply(u(1), n, l); }, R"([{"id":1}])"},
      {"getBookComplaintsReplyWithID:name:num:page:listener:", 101541,
       [](auto& m, auto& n, auto l) { m.getBookComplaintsReplyWithID(11, n, 20, 3, l); }, "[11,20,3]"},
      {"addBookComplaintsReport:name:listener:", 101542,
       [](auto& m, auto& n, auto l) { m.addBookComplaintsReport(u(1), n, l); }, R"([{"id":1}])"},
      {"answerDownloadStats:bookID:bookName:downloadType:name:listener:", 101555,
       [](auto& m, auto& n, auto l) { m.answerDownloadStats(11, 12, std::string("书"), 2, n, l); },
       R"([11,12,"书",2])"},
      {"collectionErrorWithbookID:userId:errorContent:answerType:sourceType:name:listener:correction:",
       101556,
       [](auto& m, auto& n, auto l) {
         // The correction is the last parameter but the first element sent:
         // [{"id":1},11,42,"e","t",4]. The name and listener stand between it and the other
         // values, so this call is easy to get wrong when parameters are moved.
         m.collectionErrorWithbookID(11, 42, std::string("e"), std::string("t"), 4, n, l, u(1));
       },
       R"([{"id":1},11,42,"e","t",4])"},
      {"setBookSubscribe:status:name:listener:", 101572,
       [](auto& m, auto& n, auto l) { m.setBookSubscribe(u(1), 2, n, l); }, R"([{"id":1},2])"},
      {"getUserAnswerByChapter:chapterId:name:listener:", 101573,
       [](auto& m, auto& n, auto l) { m.getUserAnswerByChapter(11, 12, n, l); }, "[11,12]"},
      {"getBookNewChapterList:name:listener:", 101575,
       [](auto& m, auto& n, auto l) { m.getBookNewChapterList(11, n, l); }, "[11,42]", "[11,-1]"},
      {"deleteBookSubscribeList:name:listener:", 101576,
       [](auto& m, auto& n, auto l) { m.deleteBookSubscribeList(u(1), n, l); }, R"([{"id":1}])"},
      {"getAnswerAction:name:listener:", 101577,
       [](auto& m, auto& n, auto l) { m.getAnswerAction(u(1), n, l); }, R"([{"id":1}])"},
      {"updateAnswerAction:name:listener:", 101578,
       [](auto& m, auto& n, auto l) { m.updateAnswerAction(u(1), n, l); }, R"([{"id":1}])"},

      // ---- personal zone ----
      {"getMyAnswerListWithUserID:page:pageSize:name:listener:", 110011,
       [](auto& m, auto& n, auto l) { m.getMyAnswerListWithUserID(42, 0, 20, n, l); }, "[42,0,20]"},
      {"collectAnswer:name:listener:", 110021, [](auto& m, auto& n, auto l) { m.collectAnswer(u(1), n, l); },
       R"([{"id":1}])"},
      {"setMyAnswerFriendCouldSee:name:listener:", 110013,
       [](auto& m, auto& n, auto l) { m.setMyAnswerFriendCouldSee(u(1), n, l); }, R"([{"id":1}])"},
      {"deleteMyAnswerWithList:name:listener:", 110016,
       [](auto& m, auto& n, auto l) { m.deleteMyAnswerWithList(u(1), n, l); }, R"([{"id":1}])"},
      {"zoneFileFeedBack:name:listener:", 110014,
       [](auto& m, auto& n, auto l) { m.zoneFileFeedBack(u(1), n, l); }, R"([{"id":1}])"},
      {"addAnswer:name:listener:", 110015,
       [a](auto& m, auto& n, auto l) {
         // This row has no expected argument text, because the answer carries the path of a
         // temporary file that differs from run to run. The protocol number, the upload keys and
         // the path on the server are still compared.
         auto answer = std::make_shared<ZoneSelfAnswer>();
         // The file comes from a field of the record and not from a parameter of its own: the
         // operation has to pick it out and send it under answer_cip.
         answer->setCipPhoto(a);
         m.addAnswer(answer, n, l);
       },
       nullptr, nullptr, keys({"answer_cip"})},
      {"searchBookWithBarCode:type:name:listener:", 110019,
       [](auto& m, auto& n, auto l) { m.searchBookWithBarCode(std::string("978"), 0, n, l); },
       R"(["978",0])"},
      {"zoneUploadFilesWithType:position:answer:path:name:listener:", 110009,
       [a](auto& m, auto& n, auto l) { m.zoneUploadFilesWithType(1, 0, u(1), a, n, l); }, R"([1,0,{"id":1}])",
       nullptr, keys({"paper"})},
      {"zoneUploadFilesPaperPath:path:name:listener:", 110031,
       [a](auto& m, auto& n, auto l) { m.zoneUploadFilesPaperPath(u(1), a, n, l); }, R"([{"id":1}])", nullptr,
       keys({"paper"})},
      {"getMyPaperListWithPaper:page:pageSize:lastPageId:name:listener:", 110028,
       [](auto& m, auto& n, auto l) { m.getMyPaperListWithPaper(u(1), 0, 20, -1, n, l); },
       R"([{"id":1},0,20,-1])"},
      {"addPaper:name:listener:", 110030, [](auto& m, auto& n, auto l) { m.addPaper(u(1), n, l); },
       R"([{"id":1}])"},
      {"collectPaper:name:listener:", 110032, [](auto& m, auto& n, auto l) { m.collectPaper(u(1), n, l); },
       R"([{"id":1}])"},
      {"setMyPaperFriendCouldSee:name:listener:", 110034,
       [](auto& m, auto& n, auto l) { m.setMyPaperFriendCouldSee(u(1), n, l); }, R"([{"id":1}])"},
      {"deleteMyPaperWithList:name:listener:", 110033,
       [](auto& m, auto& n, auto l) { m.deleteMyPaperWithList(u(1), n, l); }, R"([{"id":1}])"},
      {"getPaperPathListAndPaperDetail:name:listener:", 110029,
       [](auto& m, auto& n, auto l) { m.getPaperPathListAndPaperDetail(u(1), n, l); }, R"([{"id":1}])"},
      {"getSchoolPaperList:page:pageNum:name:listener:", 200003,
       [](auto& m, auto& n, auto l) { m.getSchoolPaperList(u(1), 1, 20, n, l); }, R"([{"id":1},1,20])"},
      {"getRecommendBySchoolAndPaperWithName:listener:", 110025,
       [](auto& m, auto& n, auto l) { m.getRecommendBySchoolAndPaperWithName(n, l); }, "[]"},
      {"getRecommendAllSchoolWithPage:pageNum:name:listener:", 110026,
       [](auto& m, auto& n, auto l) { m.getRecommendAllSchoolWithPage(1, 20, n, l); }, "[1,20]"},
      {"getProblemList:page:pageNum:lastId:name:listener:", 110004,
       [](auto& m, auto& n, auto l) { m.getProblemList(u(1), 0, 20, 8589934592, n, l); },
       R"([{"id":1},0,20,8589934592])"},
      {"addProblem:name:listener:path:", 110002,
       [a](auto& m, auto& n, auto l) { m.addProblem(u(1), n, l, a); }, R"([{"id":1}])", nullptr,
       keys({"problem"})},
      {"deleteMyWrongWithList:name:listener:", 110005,
       [](auto& m, auto& n, auto l) { m.deleteMyWrongWithList(u(1), n, l); }, R"([{"id":1},42])",
       R"([{"id":1},-1])"},
      {"getHomeBannerListWithName:listener:", 101599,
       [](auto& m, auto& n, auto l) { m.getHomeBannerListWithName(n, l); }, "[3]"},

      // ---- schools, areas and uploads ----
      {"getProvinceListWithName:listener:", 101314,
       [](auto& m, auto& n, auto l) { m.getProvinceListWithName(n, l); }, "none"},
      {"getCityListWithName:province:listener:", 101315,
       [](auto& m, auto& n, auto l) { m.getCityListWithName(n, u(1), l); }, R"([{"id":1}])"},
      {"getCountyListWithName:city:listener:", 101316,
       [](auto& m, auto& n, auto l) { m.getCountyListWithName(n, u(1), l); }, R"([{"id":1}])"},
      {"getSchoolListWithName:school:page:pageNum:listener:", 101568,
       [](auto& m, auto& n, auto l) { m.getSchoolListWithName(n, u(1), 0, 20, l); }, R"([{"id":1},0,20])"},
      {"getSchoolInfoById:name:listener:", 120001,
       [](auto& m, auto& n, auto l) { m.getSchoolInfoById(u(1), n, l); }, R"([{"id":1}])"},
      {"getSchoolCampusPhotoList:page:pageNum:lastPhotoID:name:listener:", 120003,
       [](auto& m, auto& n, auto l) { m.getSchoolCampusPhotoList(u(1), 0, 20, 8589934593, n, l); },
       R"([{"id":1},0,20,8589934593])"},
      {"getSchoolCampusPhotoDetail:name:listener:", 120004,
       [](auto& m, auto& n, auto l) { m.getSchoolCampusPhotoDetail(8589934593, n, l); }, "[8589934593,42]",
       "[8589934593,-1]"},
      {"addSchoolCampusPhoto:path:name:listener:", 120002,
       [a](auto& m, auto& n, auto l) { m.addSchoolCampusPhoto(u(1), a, n, l); }, R"([{"id":1}])", nullptr,
       keys({"school_campus"})},
      {"setSchoolCampusPraiseAction:name:listener:", 120005,
       [](auto& m, auto& n, auto l) { m.setSchoolCampusPraiseAction(u(1), n, l); }, R"([{"id":1}])"},
      {"setSchoolCampusReportAction:name:listener:", 120006,
       [](auto& m, auto& n, auto l) { m.setSchoolCampusReportAction(u(1), n, l); }, R"([{"id":1}])"},
      // Only a cover photo: one part.
      {"newUploadApplyBook:name:listener:", 101557,
       [a](auto& m, auto& n, auto l) {
         // A TqnApplyBook brings its files along as fields. Three operations take it that way, and
         // their rows differ in which fields are set: the cover alone, both files, or the cip
         // alone.
         auto apply = std::make_shared<TqnApplyBook>();
         // The cip stays unset, and an unset file must give no part at all, not an empty one.
         apply->setCoverPhoto(a);
         m.newUploadApplyBook(apply, n, l);
       },
       nullptr, nullptr, keys({"cover_photo"})},
      {"getSchoolListWithName:school:listener:", 101453,
       [](auto& m, auto& n, auto l) { m.getSchoolListWithName(n, u(1), l); }, R"([{"id":1}])"},
      {"getGradeListWithName:grade:sid:listener:", 101454,
       [](auto& m, auto& n, auto l) { m.getGradeListWithName(n, u(1), 11, l); }, R"([{"id":1},11])"},
      {"uploadBookAnswerWithName:operate:book:listPath:index:listener:", 101461,
       [a, b](auto& m, auto& n, auto l) {
         // The list is numbered from 0 in its own order, so a becomes answer_file0 and b
         // answer_file1. The index -1 is sent here as the last element, unlike in
         // uploadBookCatalog, where -1 is the value that is left out.
         m.uploadBookAnswerWithName(n, 5, u(1), std::vector<std::string>{a, b}, -1, l);
       },
       R"([5,{"id":1},-1])", nullptr, keys({"answer_file0", "answer_file1"})},
      {"applyBookAnswerNewWithName:applyBook:listener:", 101499,
       [a, b](auto& m, auto& n, auto l) {
         // Both files are set, to show that each gets its own key and that neither takes the
         // other's place.
         auto apply = std::make_shared<TqnApplyBook>();
         apply->setCoverPhoto(a);
         // The keys are compared as an ordered list with cover_photo first, so the sequence of the
         // parts counts as well as their names.
         apply->setCip(b);
         m.applyBookAnswerNewWithName(n, apply, l);
       },
       nullptr, nullptr, keys({"cover_photo", "cip_photo"})},
      {"uploadApplyBookWithTask:book:listener:", 101525,
       [b](auto& m, auto& n, auto l) {
         // The counterpart of the row with a cover alone: with just the cip set, the file keeps
         // the key cip_photo and does not move up to the first key. answerQuestionWithName behaves
         // differently, sending a lone second file as qf1.
         auto apply = std::make_shared<TqnApplyBook>();
         apply->setCip(b);
         m.uploadApplyBookWithTask(n, apply, l);
       },
       nullptr, nullptr, keys({"cip_photo"})},
      {"uploadApplyBookNewWithName:book:cover:listener:", 101386,
       [](auto& m, auto& n, auto l) { m.uploadApplyBookNewWithName(n, u(1), std::nullopt, l); },
       R"([{"id":1}])", nullptr, keys({})},
      {"uploadBookWithName:book:cover:catalogs:listener:", 2144,
       [a, b, c](auto& m, auto& n, auto l) {
         // The cover has a key of its own and does not count in the numbering: a goes as
         // cover_photo, while b and c start at answer_file0 and answer_file1. Three different
         // files are passed, the one row that needs c.
         m.uploadBookWithName(n, u(1), a, std::vector<std::string>{b, c}, l);
       },
       R"([{"id":1}])", nullptr, keys({"cover_photo", "answer_file0", "answer_file1"})},
      {"getApplyBookCoverWithID:name:listener:", 101516,
       [](auto& m, auto& n, auto l) { m.getApplyBookCoverWithID(11, n, l); }, "[11]"},
      {"updateUserApplyBook:name:listener:", 101517,
       [](auto& m, auto& n, auto l) { m.updateUserApplyBook(u(1), n, l); }, R"([{"id":1}])"},
      {"deleteUserApplyBook:name:listener:", 2177,
       [](auto& m, auto& n, auto l) { m.deleteUserApplyBook(u(1), n, l); }, R"([{"id":1}])"},
      // A nil list: no upload set at all; index 1 is sent (only -1 is left out).
      {"uploadBookCatalog:status:catalog:pathArray:index:listener:", 101579,
       [](auto& m, auto& n, auto l) { m.uploadBookCatalog(n, 2, u(1), std::nullopt, 1, l); },
       R"([{"id":1},2,1])"},
      {"deleteUserBookCatalog:bookList:listener:", 101522,
       [](auto& m, auto& n, auto l) { m.deleteUserBookCatalog(n, u(1), l); }, R"([{"id":1}])"},

      // ---- community, compositions and questionnaire ----
      {"getRelaxCategoryListWithName:listener:", 101625,
       [](auto& m, auto& n, auto l) { m.getRelaxCategoryListWithName(n, l); }, "[]"},
      {"getRelaxHomeListWithCategoryId:page:num:name:listener:", 101626,
       [](auto& m, auto& n, auto l) { m.getRelaxHomeListWithCategoryId(11, 2, 20, n, l); }, "[2,11,42,20]",
       "[2,11,-1,20]"},
      {"getRelaxBannerListWithBaseId:name:listener:", 101627,
       [](auto& m, auto& n, auto l) { m.getRelaxBannerListWithBaseId(11, n, l); }, "[11]"},
      {"getRelaxDetailInfoWithBaseId:name:listener:", 101606,
       [](auto& m, auto& n, auto l) { m.getRelaxDetailInfoWithBaseId(11, n, l); }, "[11,42,0,20]",
       "[11,0,0,20]"},
      {"getRelaxCommentListWithBaseId:page:pageNum:name:listener:", 101607,
       [](auto& m, auto& n, auto l) { m.getRelaxCommentListWithBaseId(11, 2, 20, n, l); }, "[11,42,2,20]",
       "[11,0,2,20]"},
      {"getRelaxCommentReplyListWithCommentId:name:listener:", 101608,
       [](auto& m, auto& n, auto l) { m.getRelaxCommentReplyListWithCommentId(11, n, l); }, "[11]"},
      {"commentToRelax:name:listener:", 101609,
       [](auto& m, auto& n, auto l) { m.commentToRelax(u(1), n, l); }, R"([{"id":1}])"},
      {"commentToRelaxComment:baseId:name:listener:", 101610,
       [](auto& m, auto& n, auto l) { m.commentToRelaxComment(u(1), 11, n, l); }, R"([{"id":1},11])"},
      {"reportRelaxCommentWithReport:name:listener:", 101611,
       [](auto& m, auto& n, auto l) { m.reportRelaxCommentWithReport(u(1), n, l); }, R"([{"id":1}])"},
      {"setRelaxStatusWithAction:name:listener:", 101612,
       [](auto& m, auto& n, auto l) { m.setRelaxStatusWithAction(u(1), n, l); }, R"([{"id":1}])"},
      {"getRelaxArticleSpecial:name:listener:", 101631,
       [](auto& m, auto& n, auto l) { m.getRelaxArticleSpecial(u(1), n, l); }, R"([{"id":1}])"},
      {"statisticsRelaxHomeWithName:listener:", 101615,
       [](auto& m, auto& n, auto l) { m.statisticsRelaxHomeWithName(n, l); }, "[42,2]", "[-1,2]"},
      {"statisticsRelaxDetailWithName:listener:relaxId:flag:", 101616,
       [](auto& m, auto& n, auto l) { m.statisticsRelaxDetailWithName(n, l, 11, 1); },
       R"([{"relax_id":11,"user_id":42,"type":2,"flag":1}])",
       R"([{"relax_id":11,"user_id":-1,"type":2,"flag":1}])"},
      {"getArticlesRecommendListWithName:listener:", 110037,
       [](auto& m, auto& n, auto l) { m.getArticlesRecommendListWithName(n, l); }, "[]"},
      {"getArticlesEnglishRecommendListWithName:listener:", 110039,
       [](auto& m, auto& n, auto l) { m.getArticlesEnglishRecommendListWithName(n, l); }, "[]"},
      {"getHotArticlesWordListWtihArticle:Page:pageNum:Name:listener:", 101558,
       [](auto& m, auto& n, auto l) { m.getHotArticlesWordListWtihArticle(u(1), 2, 20, n, l); },
       R"([{"id":1},2,20,42])", R"([{"id":1},2,20,-1])"},
      {"getArticlesEnglish:flag:reference:page:pageNum:name:listener:", 200004,
       [](auto& m, auto& n, auto l) { m.getArticlesEnglish(u(1), 7, std::string("ref"), 2, 20, n, l); },
       R"([{"id":1},2,20,42,7,"ref"])", R"([{"id":1},2,20,-1,7,"ref"])"},
      {"getArticleSkillWithNum:page:flag:name:listener:", 101581,
       [](auto& m, auto& n, auto l) { m.getArticleSkillWithNum(20, 2, 7, n, l); }, "[2,20,7]"},
      {"getArticleMaterialWithNum:page:flag:type:stringTages:name:listener:", 101587,
       [](auto& m, auto& n, auto l) { m.getArticleMaterialWithNum(20, 2, 7, 9, std::string(""), n, l); },
       R"([9,2,20,7,""])"},
      {"getArticlesDetailInfoWithAction:name:listener:", 101560,
       [](auto& m, auto& n, auto l) { m.getArticlesDetailInfoWithAction(u(1), n, l); },
       R"([{"id":1},0,200])"},
      {"getSkillDetailInfoWithArticleId:name:listener:", 101582,
       [](auto& m, auto& n, auto l) { m.getSkillDetailInfoWithArticleId(11, n, l); }, "[11,42,0,200]",
       "[11,0,0,200]"},
      {"getCompositionCommentListWithArticleId:page:pageNum:name:listener:", 101588,
       [](auto& m, auto& n, auto l) { m.getCompositionCommentListWithArticleId(11, 2, 200, n, l); },
       "[11,42,2,200]", "[11,0,2,200]"},
      {"getCompositionCommentReplyListWithCommentId:name:listener:", 101590,
       [](auto& m, auto& n, auto l) { m.getCompositionCommentReplyListWithCommentId(11, n, l); }, "[11]"},
      {"commentToComposition:name:listener:", 101585,
       [](auto& m, auto& n, auto l) { m.commentToComposition(u(1), n, l); }, R"([{"id":1}])"},
      {"commentToCompositionComment:name:listener:", 101583,
       [](auto& m, auto& n, auto l) { m.commentToCompositionComment(u(1), n, l); }, R"([{"id":1}])"},
      {"reportCommentWithId:reportInfo:flag:name:listener:", 101586,
       [](auto& m, auto& n, auto l) { m.reportCommentWithId(11, std::string("r"), 1, n, l); },
       R"([11,"r",1])"},
      {"setArticlesStatusWithAction:name:listener:", 101559,
       [](auto& m, auto& n, auto l) { m.setArticlesStatusWithAction(u(1), n, l); }, R"([{"id":1}])"},
      {"setSkillStatusWithAction:name:listener:", 101584,
       [](auto& m, auto& n, auto l) { m.setSkillStatusWithAction(u(1), n, l); }, R"([{"id":1}])"},
      {"getArticlesEnglishAction:name:listener:", 110040,
       [](auto& m, auto& n, auto l) { m.getArticlesEnglishAction(u(1), n, l); }, R"([{"id":1}])"},
      {"setArticlesEnglishAction:name:listener:", 110041,
       [](auto& m, auto& n, auto l) { m.setArticlesEnglishAction(u(1), n, l); }, R"([{"id":1}])"},
      {"getQuestionNaireListWithName:questionNaireUserList:listener:", 101574,
       [](auto& m, auto& n, auto l) {
         // The operation takes a whole list, but the arguments expected are [{"id":1}], the first
         // entry alone.
         auto list = std::make_shared<TqnQuestionNaireUserList>();
         list->add(withId<TqnQuestionNaireUser>(1));
         // The second entry is what gives the row its meaning: with one entry, sending the first
         // and sending them all could not be told apart.
         list->add(withId<TqnQuestionNaireUser>(2));
         m.getQuestionNaireListWithName(n, list, l);
       },
       R"([{"id":1}])"},
      {"getRelaxHomeListWithPage:pageNum:name:listener:", 101605,
       [](auto& m, auto& n, auto l) { m.getRelaxHomeListWithPage(2, 20, n, l); }, "[2,20]"},
      {"getRelaxHomeListWithPage:name:listener:", 101622,
       [](auto& m, auto& n, auto l) { m.getRelaxHomeListWithPage(2, n, l); }, "[2]"},
      {"getHotArticlesWordListWithName:listener:", 101561,
       [](auto& m, auto& n, auto l) { m.getHotArticlesWordListWithName(n, l); }, "[]"},
      {"getActivityListWithPage:pageNum:name:listener:", 101600,
       [](auto& m, auto& n, auto l) { m.getActivityListWithPage(2, 20, n, l); }, "[42,2,20]", "[0,2,20]"},
      {"commitActivityInfo:imageList:name:listener:", 101601,
       [](auto& m, auto& n, auto l) { m.commitActivityInfo(u(1), std::nullopt, n, l); }, R"([{"id":1}])",
       nullptr, keys({})},
      {"searchActivityListWithActivityID:name:listener:", 101602,
       [](auto& m, auto& n, auto l) { m.searchActivityListWithActivityID(std::string("act"), n, l); },
       R"(["act"])"},
      {"activityVote:name:listener:", 101603, [](auto& m, auto& n, auto l) { m.activityVote(u(1), n, l); },
       R"([{"id":1}])"},
      {"getActivitySearchListWithPage:pageNum:name:listener:", 101604,
       [](auto& m, auto& n, auto l) { m.getActivitySearchListWithPage(2, 20, n, l); }, "[2,20]"},

      // ---- advice, sharing, adverts, statistics, configuration and shop ----
      {"getAdviceListByScrollWithName:num:page:listener:", 101414,
       [](auto& m, auto& n, auto l) { m.getAdviceListByScrollWithName(n, 20, 2, l); }, "[20,2]"},
      {"applyAdviceWithName:advice:listener:", 101365,
       [](auto& m, auto& n, auto l) { m.applyAdviceWithName(n, u(1), l); }, R"([{"id":1}])"},
      {"getAdviceInfo:name:userID:num:page:listener:", 101532,
       [](auto& m, auto& n, auto l) { m.getAdviceInfo(11, n, 42, 20, 2, l); }, "[11,20,2,42]"},
      {"getAdviceReply:name:num:page:listener:", 101530,
       [](auto& m, auto& n, auto l) { m.getAdviceReply(11, n, 20, 2, l); }, "[11,20,2]"},
      {"addAdviceReply:name:listener:", 101526,
       [](auto& m, auto& n, auto l) { m.addAdviceReply(u(1), n, l); }, R"([{"id":1}])"},
      {"advicePraise:name:listener:", 101531, [](auto& m, auto& n, auto l) { m.advicePraise(u(1), n, l); },
       R"([{"id":1}])"},
      {"adviceCollection:isAddorDelete:name:listener:", 101527,
       [](auto& m, auto& n, auto l) { m.adviceCollection(u(1), false, n, l); }, R"([{"id":1}])"},
      {"getAdviceCollectionWithID:num:page:name:listener:", 101528,
       [](auto& m, auto& n, auto l) { m.getAdviceCollectionWithID(42, 20, 2, n, l); }, "[42,20,2]"},
      {"getAdviceTopWithID:name:listener:", 101533,
       [](auto& m, auto& n, auto l) { m.getAdviceTopWithID(42, n, l); }, "[42]"},
      {"getAdviceUserWithID:name:num:page:listener:", 101535,
       [](auto& m, auto& n, auto l) { m.getAdviceUserWithID(42, n, 20, 2, l); }, "[42,20,2]"},
      {"getShareListWithName:uid:listener:", 101424,
       [](auto& m, auto& n, auto l) { m.getShareListWithName(n, 42, l); }, "[42]"},
      {"feedBack:index:userId:listener:", 101554, [](auto& m, auto& n, auto l) { m.feedBack(n, 1, 42, l); },
       "[42,1]"},
      {"getRelaxAdvertWithName:listener:", 101621,
       [](auto& m, auto& n, auto l) { m.getRelaxAdvertWithName(n, l); }, "[]"},
      {"statisticsDeviceCountsWithName:listener:params:", 101618,
       [](auto& m, auto& n, auto l) { m.statisticsDeviceCountsWithName(n, l, u(1)); }, R"([{"id":1}])"},
      {"statisticsRelaxAdvertCountsWithName:listener:type:flag:", 101617,
       [](auto& m, auto& n, auto l) { m.statisticsRelaxAdvertCountsWithName(n, l, 4, 2); },
       R"([{"user_id":42,"type":4,"app_type":3,"device":"6F9619FF-8B86-D011-B42D-00C04FC964FF","advert_flag":2}])",
       R"([{"user_id":-1,"type":4,"app_type":3,"device":"6F9619FF-8B86-D011-B42D-00C04FC964FF","advert_flag":2}])"},
      {"statisticsRelaxAdvertPostCountsWithName:listener:type:flag:status:", 101619,
       [](auto& m, auto& n, auto l) { m.statisticsRelaxAdvertPostCountsWithName(n, l, 4, 2, 1); },
       R"([{"app_type":3,"status":1,"device":"6F9619FF-8B86-D011-B42D-00C04FC964FF","type":4,"version":"3.2.1","advert_flag":2}])"},
      {"addUv:listener:list:", 101545, [](auto& m, auto& n, auto l) { m.addUv(n, l, u(1)); },
       R"([{"id":1}])"},
      {"addDayActive:listener:list:", 101546, [](auto& m, auto& n, auto l) { m.addDayActive(n, l, u(1)); },
       R"([{"id":1}])"},
      {"addUserShareWithName:share:listener:", 101350,
       [](auto& m, auto& n, auto l) { m.addUserShareWithName(n, u(1), l); }, R"([{"id":1}])"},
      {"addShareWorkWithName:uid:Score:listener:", 101468,
       [](auto& m, auto& n, auto l) { m.addShareWorkWithName(n, 42, 5, l); }, "[42,5]"},
      {"getBC_GoodsCategoryListWithName:listener:", 101591,
       [](auto& m, auto& n, auto l) { m.getBC_GoodsCategoryListWithName(n, l); }, "[]"},
      {"getBC_RecommendListWithName:listener:page:pageNum:model:", 101592,
       [](auto& m, auto& n, auto l) { m.getBC_RecommendListWithName(n, l, 2, 20, u(1)); },
       R"([2,20,{"id":1}])"},
      {"getBC_CategoryGoodsListWithName:listener:catid:", 101593,
       [](auto& m, auto& n, auto l) { m.getBC_CategoryGoodsListWithName(n, l, 11); }, "[11]"},
      {"addBC_ItematbCountsWithName:listener:params:", 101594,
       [](auto& m, auto& n, auto l) { m.addBC_ItematbCountsWithName(n, l, u(1)); }, R"([{"id":1}])"},
      {"addBC_ItemAuthorutyWithName:listener:params:", 101594,
       [](auto& m, auto& n, auto l) { m.addBC_ItemAuthorutyWithName(n, l, u(1)); }, R"([{"id":1}])"},
      {"getBC_SpecialGoodsListWithName:listener:catid:", 101596,
       [](auto& m, auto& n, auto l) { m.getBC_SpecialGoodsListWithName(n, l, 11); }, "[11]"},
      {"searchBC_keywordGoodsListWithName:listener:param:page:pageNum:", 101597,
       [](auto& m, auto& n, auto l) { m.searchBC_keywordGoodsListWithName(n, l, u(1), 2, 20); },
       R"([{"id":1},2,20])"},
      {"getBC_HotGoodsListWithName:listener:", 101598,
       [](auto& m, auto& n, auto l) { m.getBC_HotGoodsListWithName(n, l); }, "[]"},
  };
}

// Runs the full table in each login state with one request at a time. A missing action or a wrong
// number of requests ends the test at once, because later steps depend on them; other differences
// are reported and the loop goes on, so one run can show several wrong rows.
TEST_F(ActionTable, EveryOperationSendsItsArgumentsLoggedInAndLoggedOut) {
  // A set, since both passes add the same selectors and the final comparison asks which were
  // reached, not how often.
  std::set<std::string> reached;
  for (const bool loggedIn : {true, false}) {
    // Must come before the calls, as operations that add the current user read the login state
    // when they build their arguments.
    setLoggedIn(loggedIn);
    for (const Op& op : ops()) {
      // Finds the action by selector. A misspelled selector in a row shows up here as a null
      // result.
      const tqnreq::Action* row = tqnreq::find(op.selector);
      // Has to stop the test: the row is dereferenced on the next line.
      ASSERT_NE(row, nullptr) << op.selector;
      // An action without a requester of its own uses kHttp. The name is used twice, to make the
      // call and later to decide which path the server must have seen.
      const std::string name = row->requester.empty() ? TqnReqManager::kHttp : row->requester;
      // Forgets the previous operation's request, so that the count below is this operation's
      // alone.
      server_.clearRequests();
      // The closure gets the manager and a listener from the fixture's helper, which returns the
      // outcome; op and name are captured by reference and outlive the call.
      const auto outcome = call([&](TqnReqManager& m, auto l) { op.call(m, name, l); });
      // The outcome's code and text are added to the message, because a refusal by the server
      // would otherwise show as nothing more than a false value.
      EXPECT_TRUE(outcome.succeeded) << op.selector << " " << outcome.code << " "
                                     << outcome.description.value_or("");
      // One call must make exactly one request. With none, there would be no last request to look
      // at; with two, the one checked below might be the wrong one.
      ASSERT_EQ(server_.requestCount(), 1u) << op.selector;
      const peer::AppRequest request = server_.lastRequest();
      // The second text is taken only when logged out and only if the row has one.
      // getBookNewChapterList gives [11,42] and then [11,-1], while searchBookBarcode has no
      // second text and must send [{"id":1}] both times. A row whose args are null stays null in
      // both passes.
      const char* args = loggedIn || !op.argsLoggedOut ? op.args : op.argsLoggedOut;
      // Also guards expectedReq, which cannot take a null pointer.
      if (args) {
        // Compares the whole request text, so an extra member fails as surely as a missing one.
        EXPECT_EQ(request.req, expectedReq(op, args))
            << op.selector << (loggedIn ? " logged in" : " logged out");
      } else {
        // Records whose members carry local paths: the action and the keys.
        EXPECT_EQ(request.protocol, op.protocol) << op.selector;
      }
      // Follows from there being an upload set, not from its size. commitActivityInfo without
      // images is multipart with no keys, while uploadBookCatalog without a list is not multipart.
      EXPECT_EQ(request.multipart, op.files.has_value()) << op.selector;
      // A row without an upload set expects no keys. This check also covers the rows whose text is
      // not compared.
      EXPECT_EQ(request.fileKeys(), op.files.value_or(std::vector<std::string>{})) << op.selector;
      // Ties the requester in the action table to the address used: operations under kSearch must
      // arrive at the search path, the others at the main one. An action filed under the wrong
      // requester fails here even if its arguments are right.
      EXPECT_EQ(request.path,
                name == TqnReqManager::kSearch ? peer::AppServer::kSearchPath : peer::AppServer::kMainPath)
          << op.selector;
      // Recorded after the request was seen, so a selector in this set stands for an operation
      // that was really called.
      reached.insert(op.selector);
    }
  }
  // Every row of the table is some operation's.
  std::set<std::string> table;
  for (const tqnreq::Action& row : tqnreq::actions()) table.insert(row.selector);
  // An operation without an action has already failed at the lookup, so a difference here points
  // to an action that no row in ops() calls.
  EXPECT_EQ(reached, table);
  // The fixed count catches an action and its row being removed together, which the comparison
  // above would accept. Adding an operation means raising this number too.
  EXPECT_EQ(table.size(), 191u);
}

}  // namespace
