#include "services/request/TqnReqManager.h"

// Each operation names its row of the action table and hands over its
// parameters in the order of its selector; the table does the rest.

void TqnReqManager::loginWithName(const std::string& name, QModelPtr user, Listener listener) {
  issue("loginWithName:user:listener:", name, listener, {user});
}

void TqnReqManager::otherLoginWithName(const std::string& name, QModelPtr user, Listener listener) {
  issue("otherLoginWithName:user:listener:", name, listener, {user});
}

void TqnReqManager::checkUserInfoWithName(const std::string& name, QModelPtr user, Listener listener) {
  issue("checkUserInfoWithName:user:listener:", name, listener, {user});
}

void TqnReqManager::registerWithName(const std::string& name, QModelPtr user, Text code, Listener listener) {
  issue("registerWithName:user:code:listener:", name, listener, {user, code});
}

void TqnReqManager::updateUserInfoWithName(const std::string& name, QModelPtr user, Listener listener) {
  issue("updateUserInfoWithName:user:listener:", name, listener, {user});
}

void TqnReqManager::updateUserRealName(const std::string& name, QModelPtr user, Listener listener) {
  issue("updateUserRealName:user:listener:", name, listener, {user});
}

void TqnReqManager::updateUserHeadWithName(const std::string& name, QModelPtr user, Text photo,
                                           Listener listener) {
  issue("updateUserHeadWithName:user:photo:listener:", name, listener, {user, photo});
}

void TqnReqManager::getUserScoreWithName(const std::string& name, QModelPtr user, Listener listener) {
  issue("getUserScoreWithName:user:listener:", name, listener, {user});
}

void TqnReqManager::getLoginInfoWithName(const std::string& name, QModelPtr user, Listener listener) {
  issue("getLoginInfoWithName:user:listener:", name, listener, {user});
}

void TqnReqManager::getMessageWithName(const std::string& name, std::int64_t msgId, Listener listener) {
  issue("getMessageWithName:msgId:listener:", name, listener, {msgId});
}

void TqnReqManager::getUnreadMessage(std::int64_t userId, const std::string& name, Listener listener) {
  issue("getUnreadMessage:name:listener:", name, listener, {userId});
}

void TqnReqManager::getUserSingleApplyBookWithName(const std::string& name, std::int64_t bookId,
                                                   Listener listener) {
  issue("getUserSingleApplyBookWithName:BookId:listener:", name, listener, {bookId});
}

void TqnReqManager::getUserSingleUploadBookWithName(const std::string& name, std::int64_t bookId,
                                                    Listener listener) {
  issue("getUserSingleUploadBookWithName:BookId:listener:", name, listener, {bookId});
}

void TqnReqManager::loginWithTaskWithName(const std::string& name, QModelPtr user, Listener listener) {
  issue("loginWithTaskWithName:user:listener:", name, listener, {user});
}

void TqnReqManager::checkUserInfoWithName(const std::string& name, QModelPtr user,
                                          std::shared_ptr<QFilesData> /*files*/, Listener listener) {
  issue("checkUserInfoWithName:user:Files:listener:", name, listener, {user});
}

void TqnReqManager::getScoreRecordListWithName(const std::string& name, QModelPtr user, Listener listener) {
  issue("getScoreRecordListWithName:user:listener:", name, listener, {user});
}

void TqnReqManager::applyGiftWithName(const std::string& name, QModelPtr gift, QModelPtr user,
                                      Listener listener) {
  issue("applyGiftWithName:gift:user:listener:", name, listener, {gift, user});
}

void TqnReqManager::getPendingResultWithName(const std::string& name, QModelPtr user, Listener listener) {
  issue("getPendingResultWithName:user:listener:", name, listener, {user});
}

void TqnReqManager::getNicknameWithName(const std::string& name, QModelPtr user, Listener listener) {
  issue("getNicknameWithName:user:listener:", name, listener, {user});
}

void TqnReqManager::addUserAttendanceWithName(const std::string& name, std::int64_t uid, Listener listener) {
  issue("addUserAttendanceWithName:uid:listener:", name, listener, {uid});
}

void TqnReqManager::getRegisterInviteWithName(const std::string& name, Text invite, Listener listener) {
  issue("getRegisterInviteWithName:Invite:listener:", name, listener, {invite});
}

void TqnReqManager::getWeekRanks(const std::string& name, Listener listener) {
  issue("getWeekRanks:listener:", name, listener, {});
}

void TqnReqManager::getLoginShowQQWithBuildID(Text buildId, const std::string& name, Listener listener) {
  issue("getLoginShowQQWithBuildID:name:listener:", name, listener, {buildId});
}

void TqnReqManager::getUserType(QModelPtr model, const std::string& name, Listener listener) {
  issue("getUserType:name:listener:", name, listener, {model});
}

void TqnReqManager::setUserIdfaWithName(const std::string& name, Listener listener) {
  issue("setUserIdfaWithName:listener:", name, listener, {});
}

void TqnReqManager::searchAnswer(QModelPtr answer, const std::string& name, Listener listener) {
  issue("searchAnswer:name:listener:", name, listener, {answer});
}

void TqnReqManager::searchBookBarcode(QModelPtr answer, const std::string& name, Listener listener) {
  issue("searchBookBarcode:name:listener:", name, listener, {answer});
}

void TqnReqManager::getRecommendKeywordListWithKeyword(Text keyword, std::int64_t reqIndex,
                                                       const std::string& name, Listener listener) {
  issue("getRecommendKeywordListWithKeyword:reqIndex:name:listener:", name, listener, {keyword, reqIndex});
}

void TqnReqManager::getHotAnswerWithPage(std::int64_t page, std::int64_t pageNum, const std::string& name,
                                         Listener listener) {
  issue("getHotAnswerWithPage:pageNum:name:listener:", name, listener, {page, pageNum});
}

void TqnReqManager::getZoneRecommendBook(QModelPtr user, const std::string& name, Listener listener) {
  issue("getZoneRecommendBook:name:listener:", name, listener, {user});
}

void TqnReqManager::searchSuit(const std::string& name, QModelPtr suit, std::int64_t page,
                               std::int64_t pageNumber, Listener listener) {
  issue("searchSuit:suit:page:pageNumber:listener:", name, listener, {suit, page, pageNumber});
}

void TqnReqManager::getSortListByScan(const std::string& name, Text version, std::int64_t page,
                                      std::int64_t pageNum, Listener listener) {
  issue("getSortListByScan:version:page:pageNum:listener:", name, listener, {version, page, pageNum});
}

void TqnReqManager::getSeriesHotSearchListWithName(const std::string& name, std::int64_t page,
                                                   std::int64_t pageNum, Listener listener) {
  issue("getSeriesHotSearchListWithName:page:pageNum:listener:", name, listener, {page, pageNum});
}

void TqnReqManager::getAnswerPathListAndAnswerDetail(QModelPtr answer, const std::string& name,
                                                     Listener listener) {
  issue("getAnswerPathListAndAnswerDetail:name:listener:", name, listener, {answer});
}

void TqnReqManager::getAnswerRecommendWithUser(QModelPtr user, std::int64_t type, const std::string& name,
                                               Listener listener) {
  issue("getAnswerRecommendWithUser:type:name:listener:", name, listener, {user, type});
}

void TqnReqManager::collectRecommendAnswerList(QModelPtr list, const std::string& name, Listener listener) {
  issue("collectRecommendAnswerList:name:listener:", name, listener, {list});
}

void TqnReqManager::getBookVersionSubjectListWithUserID(std::int64_t userId, const std::string& name,
                                                        Listener listener) {
  issue("getBookVersionSubjectListWithUserID:name:listener:", name, listener, {userId});
}

void TqnReqManager::getBookVersionListWithUserID(std::int64_t userId, std::int64_t subjectId,
                                                 const std::string& name, Listener listener) {
  issue("getBookVersionListWithUserID:subjectId:name:listener:", name, listener, {userId, subjectId});
}

void TqnReqManager::setBookVersionWithMatchingUser(QModelPtr matchingUser, const std::string& name,
                                                   Listener listener) {
  issue("setBookVersionWithMatchingUser:name:listener:", name, listener, {matchingUser});
}

void TqnReqManager::getBookById(const std::string& name, QModelPtr book, Listener listener) {
  issue("getBookById:book:listener:", name, listener, {book});
}

void TqnReqManager::getBookChapterListWithName(const std::string& name, std::int64_t bookId,
                                               Listener listener) {
  issue("getBookChapterListWithName:BookId:listener:", name, listener, {bookId});
}

void TqnReqManager::getChapterListWithName(const std::string& name, QModelPtr book, Listener listener) {
  issue("getChapterListWithName:book:listener:", name, listener, {book});
}

void TqnReqManager::getQuestionListWithName(const std::string& name, QModelPtr chapter, Listener listener) {
  issue("getQuestionListWithName:chapter:listener:", name, listener, {chapter});
}

void TqnReqManager::answerQuestionWithName(const std::string& name, QModelPtr question, Text file1,
                                           Text file2, Listener listener) {
  issue("answerQuestionWithName:question:file1:file2:listener:", name, listener, {question, file1, file2});
}

void TqnReqManager::applyQuestionWithName(const std::string& name, QModelPtr question, Text file1, Text file2,
                                          Listener listener) {
  issue("applyQuestionWithName:question:file1:file2:listener:", name, listener, {question, file1, file2});
}

void TqnReqManager::getAnswersWithName(const std::string& name, QModelPtr question, QModelPtr user,
                                       Listener listener) {
  issue("getAnswersWithName:question:user:listener:", name, listener, {question, user});
}

void TqnReqManager::getQuestionsWithName(const std::string& name, QModelPtr question, Listener listener) {
  issue("getQuestionsWithName:question:listener:", name, listener, {question});
}

void TqnReqManager::getQuestionByNumberWithName(const std::string& name, QModelPtr question,
                                                Listener listener) {
  issue("getQuestionByNumberWithName:question:listener:", name, listener, {question});
}

void TqnReqManager::getBookStandardAnswerWithName(const std::string& name, QModelPtr book,
                                                  Listener listener) {
  issue("getBookStandardAnswerWithName:book:listener:", name, listener, {book});
}

void TqnReqManager::getStandardAnswerByIdWithName(const std::string& name, QModelPtr answer,
                                                  Listener listener) {
  issue("getStandardAnswerByIdWithName:answer:listener:", name, listener, {answer});
}

void TqnReqManager::getBookByIdWithName(const std::string& name, QModelPtr book, Listener listener) {
  issue("getBookByIdWithName:book:listener:", name, listener, {book});
}

void TqnReqManager::addConcernWithName(const std::string& name, QModelPtr concern, Listener listener) {
  issue("addConcernWithName:concern:listener:", name, listener, {concern});
}

void TqnReqManager::deleteConcernWithName(const std::string& name, QModelPtr concern, Listener listener) {
  issue("deleteConcernWithName:concern:listener:", name, listener, {concern});
}

void TqnReqManager::deleteMyConcernBooks(QModelPtr books, const std::string& name, Listener listener) {
  issue("deleteMyConcernBooks:name:listener:", name, listener, {books});
}

void TqnReqManager::getKeywordListWithName(const std::string& name, Listener listener) {
  issue("getKeywordListWithName:listener:", name, listener, {});
}

void TqnReqManager::addUserWishWithName(const std::string& name, QModelPtr wish, Listener listener) {
  issue("addUserWishWithName:wish:listener:", name, listener, {wish});
}

void TqnReqManager::getUserWishListWithName(const std::string& name, QModelPtr user, std::int64_t num,
                                            std::int64_t page, Listener listener) {
  issue("getUserWishListWithName:user:num:page:listener:", name, listener, {user, num, page});
}

void TqnReqManager::getBookWishNumWithName(const std::string& name, QModelPtr book, Listener listener) {
  issue("getBookWishNumWithName:book:listener:", name, listener, {book});
}

void TqnReqManager::searchBookBarcodeWithName(const std::string& name, QModelPtr book, Listener listener) {
  issue("searchBookBarcodeWithName:book:listener:", name, listener, {book});
}

void TqnReqManager::searchBookInfoWithName(const std::string& name, QModelPtr book, Listener listener) {
  issue("searchBookInfoWithName:book:listener:", name, listener, {book});
}

void TqnReqManager::searchBookSuitInfos(const std::string& name, QModelPtr book, Listener listener) {
  issue("searchBookSuitInfos:book:listener:", name, listener, {book});
}

void TqnReqManager::getUserRecommendBookListWithName(const std::string& name, std::int64_t gid,
                                                     std::int64_t num, std::int64_t page, Listener listener) {
  issue("getUserRecommendBookListWithName:gid:num:page:listener:", name, listener, {gid, num, page});
}

void TqnReqManager::unlockBookWithName(const std::string& name, std::int64_t uid, std::int64_t bid,
                                       Listener listener) {
  issue("unlockBookWithName:uid:bid:listener:", name, listener, {uid, bid});
}

void TqnReqManager::addErrorConrrotionWithName(const std::string& name, QModelPtr correction,
                                               Listener listener) {
  issue("addErrorConrrotionWithName:correction:listener:", name, listener, {correction});
}

void TqnReqManager::getCatalogAndBook(std::int64_t bookId, const std::string& name, Listener listener) {
  issue("getCatalogAndBook:name:listener:", name, listener, {bookId});
}

void TqnReqManager::getBookComplaintsWithID(std::int64_t id, std::int64_t userId, const std::string& name,
                                            std::int64_t num, std::int64_t page, Listener listener) {
  issue("getBookComplaintsWithID:userID:name:num:page:listener:", name, listener, {id, userId, num, page});
}

void TqnReqManager::addBookComplaints(QModelPtr complaint, const std::string& name, Listener listener) {
  issue("addBookComplaints:name:listener:", name, listener, {complaint});
}

void TqnReqManager::addBookComplaintsPraise(QModelPtr praise, const std::string& name, Listener listener) {
  issue("addBookComplaintsPraise:name:listener:", name, listener, {praise});
}

void TqnReqManager::addBookComplaintsReply(QModelPtr reply, const std::string& name, Listener listener) {
  issue("addBookComplaintsReply:name:listener:", name, listener, {reply});
}

void TqnReqManager::getBookComplaintsReplyWithID(std::int64_t id, const std::string& name, std::int64_t num,
                                                 std::int64_t page, Listener listener) {
  issue("getBookComplaintsReplyWithID:name:num:page:listener:", name, listener, {id, num, page});
}

void TqnReqManager::addBookComplaintsReport(QModelPtr report, const std::string& name, Listener listener) {
  issue("addBookComplaintsReport:name:listener:", name, listener, {report});
}

void TqnReqManager::answerDownloadStats(std::int64_t answerId, std::int64_t bookId, Text bookName,
                                        std::int64_t downloadType, const std::string& name,
                                        Listener listener) {
  issue("answerDownloadStats:bookID:bookName:downloadType:name:listener:", name, listener,
        {answerId, bookId, bookName, downloadType});
}

void TqnReqManager::collectionErrorWithbookID(std::int64_t bookId, std::int64_t userId, Text errorContent,
                                              Text answerType, std::int64_t sourceType,
                                              const std::string& name, Listener listener,
                                              QModelPtr correction) {
  issue("collectionErrorWithbookID:userId:errorContent:answerType:sourceType:name:listener:correction:", name,
        listener, {bookId, userId, errorContent, answerType, sourceType, correction});
}

void TqnReqManager::setBookSubscribe(QModelPtr book, std::int64_t status, const std::string& name,
                                     Listener listener) {
  issue("setBookSubscribe:status:name:listener:", name, listener, {book, status});
}

void TqnReqManager::getUserAnswerByChapter(std::int64_t bookId, std::int64_t chapterId,
                                           const std::string& name, Listener listener) {
  issue("getUserAnswerByChapter:chapterId:name:listener:", name, listener, {bookId, chapterId});
}

void TqnReqManager::getBookNewChapterList(std::int64_t bookId, const std::string& name, Listener listener) {
  issue("getBookNewChapterList:name:listener:", name, listener, {bookId});
}

void TqnReqManager::deleteBookSubscribeList(QModelPtr list, const std::string& name, Listener listener) {
  issue("deleteBookSubscribeList:name:listener:", name, listener, {list});
}

void TqnReqManager::getAnswerAction(QModelPtr action, const std::string& name, Listener listener) {
  issue("getAnswerAction:name:listener:", name, listener, {action});
}

void TqnReqManager::updateAnswerAction(QModelPtr action, const std::string& name, Listener listener) {
  issue("updateAnswerAction:name:listener:", name, listener, {action});
}

void TqnReqManager::getMyAnswerListWithUserID(std::int64_t userId, std::int64_t page, std::int64_t pageSize,
                                              const std::string& name, Listener listener) {
  issue("getMyAnswerListWithUserID:page:pageSize:name:listener:", name, listener, {userId, page, pageSize});
}

void TqnReqManager::collectAnswer(QModelPtr answer, const std::string& name, Listener listener) {
  issue("collectAnswer:name:listener:", name, listener, {answer});
}

void TqnReqManager::setMyAnswerFriendCouldSee(QModelPtr answer, const std::string& name, Listener listener) {
  issue("setMyAnswerFriendCouldSee:name:listener:", name, listener, {answer});
}

void TqnReqManager::deleteMyAnswerWithList(QModelPtr list, const std::string& name, Listener listener) {
  issue("deleteMyAnswerWithList:name:listener:", name, listener, {list});
}

void TqnReqManager::zoneFileFeedBack(QModelPtr feedback, const std::string& name, Listener listener) {
  issue("zoneFileFeedBack:name:listener:", name, listener, {feedback});
}

void TqnReqManager::addAnswer(QModelPtr answer, const std::string& name, Listener listener) {
  issue("addAnswer:name:listener:", name, listener, {answer});
}

void TqnReqManager::searchBookWithBarCode(Text barCode, std::int64_t type, const std::string& name,
                                          Listener listener) {
  issue("searchBookWithBarCode:type:name:listener:", name, listener, {barCode, type});
}

void TqnReqManager::zoneUploadFilesWithType(std::int64_t type, std::int64_t position, QModelPtr answer,
                                            Text path, const std::string& name, Listener listener) {
  issue("zoneUploadFilesWithType:position:answer:path:name:listener:", name, listener,
        {type, position, answer, path});
}

void TqnReqManager::zoneUploadFilesPaperPath(QModelPtr paperPath, Text path, const std::string& name,
                                             Listener listener) {
  issue("zoneUploadFilesPaperPath:path:name:listener:", name, listener, {paperPath, path});
}

void TqnReqManager::getMyPaperListWithPaper(QModelPtr paper, std::int64_t page, std::int64_t pageSize,
                                            std::int64_t lastPageId, const std::string& name,
                                            Listener listener) {
  issue("getMyPaperListWithPaper:page:pageSize:lastPageId:name:listener:", name, listener,
        {paper, page, pageSize, lastPageId});
}

void TqnReqManager::addPaper(QModelPtr paper, const std::string& name, Listener listener) {
  issue("addPaper:name:listener:", name, listener, {paper});
}

void TqnReqManager::collectPaper(QModelPtr collection, const std::string& name, Listener listener) {
  issue("collectPaper:name:listener:", name, listener, {collection});
}

void TqnReqManager::setMyPaperFriendCouldSee(QModelPtr paper, const std::string& name, Listener listener) {
  issue("setMyPaperFriendCouldSee:name:listener:", name, listener, {paper});
}

void TqnReqManager::deleteMyPaperWithList(QModelPtr list, const std::string& name, Listener listener) {
  issue("deleteMyPaperWithList:name:listener:", name, listener, {list});
}

void TqnReqManager::getPaperPathListAndPaperDetail(QModelPtr paper, const std::string& name,
                                                   Listener listener) {
  issue("getPaperPathListAndPaperDetail:name:listener:", name, listener, {paper});
}

void TqnReqManager::getSchoolPaperList(QModelPtr paper, std::int64_t page, std::int64_t pageNum,
                                       const std::string& name, Listener listener) {
  issue("getSchoolPaperList:page:pageNum:name:listener:", name, listener, {paper, page, pageNum});
}

void TqnReqManager::getRecommendBySchoolAndPaperWithName(const std::string& name, Listener listener) {
  issue("getRecommendBySchoolAndPaperWithName:listener:", name, listener, {});
}

void TqnReqManager::getRecommendAllSchoolWithPage(std::int64_t page, std::int64_t pageNum,
                                                  const std::string& name, Listener listener) {
  issue("getRecommendAllSchoolWithPage:pageNum:name:listener:", name, listener, {page, pageNum});
}

void TqnReqManager::getProblemList(QModelPtr problem, std::int64_t page, std::int64_t pageNum,
                                   std::int64_t lastId, const std::string& name, Listener listener) {
  issue("getProblemList:page:pageNum:lastId:name:listener:", name, listener,
        {problem, page, pageNum, lastId});
}

void TqnReqManager::addProblem(QModelPtr problem, const std::string& name, Listener listener, Text path) {
  issue("addProblem:name:listener:path:", name, listener, {problem, path});
}

void TqnReqManager::deleteMyWrongWithList(QModelPtr list, const std::string& name, Listener listener) {
  issue("deleteMyWrongWithList:name:listener:", name, listener, {list});
}

void TqnReqManager::getHomeBannerListWithName(const std::string& name, Listener listener) {
  issue("getHomeBannerListWithName:listener:", name, listener, {});
}

void TqnReqManager::getProvinceListWithName(const std::string& name, Listener listener) {
  issue("getProvinceListWithName:listener:", name, listener, {});
}

void TqnReqManager::getCityListWithName(const std::string& name, QModelPtr province, Listener listener) {
  issue("getCityListWithName:province:listener:", name, listener, {province});
}

void TqnReqManager::getCountyListWithName(const std::string& name, QModelPtr city, Listener listener) {
  issue("getCountyListWithName:city:listener:", name, listener, {city});
}

void TqnReqManager::getSchoolListWithName(const std::string& name, QModelPtr school, std::int64_t page,
                                          std::int64_t pageNum, Listener listener) {
  issue("getSchoolListWithName:school:page:pageNum:listener:", name, listener, {school, page, pageNum});
}

void TqnReqManager::getSchoolInfoById(QModelPtr school, const std::string& name, Listener listener) {
  issue("getSchoolInfoById:name:listener:", name, listener, {school});
}

void TqnReqManager::getSchoolCampusPhotoList(QModelPtr info, std::int64_t page, std::int64_t pageNum,
                                             std::int64_t lastPhotoId, const std::string& name,
                                             Listener listener) {
  issue("getSchoolCampusPhotoList:page:pageNum:lastPhotoID:name:listener:", name, listener,
        {info, page, pageNum, lastPhotoId});
}

void TqnReqManager::getSchoolCampusPhotoDetail(std::int64_t photoId, const std::string& name,
                                               Listener listener) {
  issue("getSchoolCampusPhotoDetail:name:listener:", name, listener, {photoId});
}

void TqnReqManager::addSchoolCampusPhoto(QModelPtr info, Text path, const std::string& name,
                                         Listener listener) {
  issue("addSchoolCampusPhoto:path:name:listener:", name, listener, {info, path});
}

void TqnReqManager::setSchoolCampusPraiseAction(QModelPtr action, const std::string& name,
                                                Listener listener) {
  issue("setSchoolCampusPraiseAction:name:listener:", name, listener, {action});
}

void TqnReqManager::setSchoolCampusReportAction(QModelPtr info, const std::string& name, Listener listener) {
  issue("setSchoolCampusReportAction:name:listener:", name, listener, {info});
}

void TqnReqManager::newUploadApplyBook(QModelPtr applyBook, const std::string& name, Listener listener) {
  issue("newUploadApplyBook:name:listener:", name, listener, {applyBook});
}

void TqnReqManager::getSchoolListWithName(const std::string& name, QModelPtr school, Listener listener) {
  issue("getSchoolListWithName:school:listener:", name, listener, {school});
}

void TqnReqManager::getGradeListWithName(const std::string& name, QModelPtr grade, std::int64_t sid,
                                         Listener listener) {
  issue("getGradeListWithName:grade:sid:listener:", name, listener, {grade, sid});
}

void TqnReqManager::uploadBookAnswerWithName(const std::string& name, std::int64_t operate, QModelPtr book,
                                             Paths listPath, std::int64_t index, Listener listener) {
  issue("uploadBookAnswerWithName:operate:book:listPath:index:listener:", name, listener,
        {operate, book, listPath, index});
}

void TqnReqManager::applyBookAnswerNewWithName(const std::string& name, QModelPtr applyBook,
                                               Listener listener) {
  issue("applyBookAnswerNewWithName:applyBook:listener:", name, listener, {applyBook});
}

void TqnReqManager::uploadApplyBookWithTask(const std::string& name, QModelPtr book, Listener listener) {
  issue("uploadApplyBookWithTask:book:listener:", name, listener, {book});
}

void TqnReqManager::uploadApplyBookNewWithName(const std::string& name, QModelPtr book, Text cover,
                                               Listener listener) {
  issue("uploadApplyBookNewWithName:book:cover:listener:", name, listener, {book, cover});
}

void TqnReqManager::uploadBookWithName(const std::string& name, QModelPtr book, Text cover, Paths catalogs,
                                       Listener listener) {
  issue("uploadBookWithName:book:cover:catalogs:listener:", name, listener, {book, cover, catalogs});
}

void TqnReqManager::getApplyBookCoverWithID(std::int64_t id, const std::string& name, Listener listener) {
  issue("getApplyBookCoverWithID:name:listener:", name, listener, {id});
}

void TqnReqManager::updateUserApplyBook(QModelPtr applyBook, const std::string& name, Listener listener) {
  issue("updateUserApplyBook:name:listener:", name, listener, {applyBook});
}

void TqnReqManager::deleteUserApplyBook(QModelPtr applyBook, const std::string& name, Listener listener) {
  issue("deleteUserApplyBook:name:listener:", name, listener, {applyBook});
}

void TqnReqManager::uploadBookCatalog(const std::string& name, std::int64_t status, QModelPtr catalog,
                                      Paths pathArray, std::int64_t index, Listener listener) {
  issue("uploadBookCatalog:status:catalog:pathArray:index:listener:", name, listener,
        {status, catalog, pathArray, index});
}

void TqnReqManager::deleteUserBookCatalog(const std::string& name, QModelPtr bookList, Listener listener) {
  issue("deleteUserBookCatalog:bookList:listener:", name, listener, {bookList});
}

void TqnReqManager::getRelaxCategoryListWithName(const std::string& name, Listener listener) {
  issue("getRelaxCategoryListWithName:listener:", name, listener, {});
}

void TqnReqManager::getRelaxHomeListWithCategoryId(std::int64_t categoryId, std::int64_t page,
                                                   std::int64_t num, const std::string& name,
                                                   Listener listener) {
  issue("getRelaxHomeListWithCategoryId:page:num:name:listener:", name, listener, {categoryId, page, num});
}

void TqnReqManager::getRelaxBannerListWithBaseId(std::int64_t baseId, const std::string& name,
                                                 Listener listener) {
  issue("getRelaxBannerListWithBaseId:name:listener:", name, listener, {baseId});
}

void TqnReqManager::getRelaxDetailInfoWithBaseId(std::int64_t baseId, const std::string& name,
                                                 Listener listener) {
  issue("getRelaxDetailInfoWithBaseId:name:listener:", name, listener, {baseId});
}

void TqnReqManager::getRelaxCommentListWithBaseId(std::int64_t baseId, std::int64_t page,
                                                  std::int64_t pageNum, const std::string& name,
                                                  Listener listener) {
  issue("getRelaxCommentListWithBaseId:page:pageNum:name:listener:", name, listener, {baseId, page, pageNum});
}

void TqnReqManager::getRelaxCommentReplyListWithCommentId(std::int64_t commentId, const std::string& name,
                                                          Listener listener) {
  issue("getRelaxCommentReplyListWithCommentId:name:listener:", name, listener, {commentId});
}

void TqnReqManager::commentToRelax(QModelPtr comment, const std::string& name, Listener listener) {
  issue("commentToRelax:name:listener:", name, listener, {comment});
}

void TqnReqManager::commentToRelaxComment(QModelPtr reply, std::int64_t baseId, const std::string& name,
                                          Listener listener) {
  issue("commentToRelaxComment:baseId:name:listener:", name, listener, {reply, baseId});
}

void TqnReqManager::reportRelaxCommentWithReport(QModelPtr report, const std::string& name,
                                                 Listener listener) {
  issue("reportRelaxCommentWithReport:name:listener:", name, listener, {report});
}

void TqnReqManager::setRelaxStatusWithAction(QModelPtr praise, const std::string& name, Listener listener) {
  issue("setRelaxStatusWithAction:name:listener:", name, listener, {praise});
}

void TqnReqManager::getRelaxArticleSpecial(QModelPtr article, const std::string& name, Listener listener) {
  issue("getRelaxArticleSpecial:name:listener:", name, listener, {article});
}

void TqnReqManager::statisticsRelaxHomeWithName(const std::string& name, Listener listener) {
  issue("statisticsRelaxHomeWithName:listener:", name, listener, {});
}

void TqnReqManager::statisticsRelaxDetailWithName(const std::string& name, Listener listener,
                                                  std::int64_t relaxId, std::int64_t flag) {
  issue("statisticsRelaxDetailWithName:listener:relaxId:flag:", name, listener, {relaxId, flag});
}

void TqnReqManager::getArticlesRecommendListWithName(const std::string& name, Listener listener) {
  issue("getArticlesRecommendListWithName:listener:", name, listener, {});
}

void TqnReqManager::getArticlesEnglishRecommendListWithName(const std::string& name, Listener listener) {
  issue("getArticlesEnglishRecommendListWithName:listener:", name, listener, {});
}

void TqnReqManager::getHotArticlesWordListWtihArticle(QModelPtr article, std::int64_t page,
                                                      std::int64_t pageNum, const std::string& name,
                                                      Listener listener) {
  issue("getHotArticlesWordListWtihArticle:Page:pageNum:Name:listener:", name, listener,
        {article, page, pageNum});
}

void TqnReqManager::getArticlesEnglish(QModelPtr article, std::int64_t flag, Text reference,
                                       std::int64_t page, std::int64_t pageNum, const std::string& name,
                                       Listener listener) {
  issue("getArticlesEnglish:flag:reference:page:pageNum:name:listener:", name, listener,
        {article, flag, reference, page, pageNum});
}

void TqnReqManager::getArticleSkillWithNum(std::int64_t num, std::int64_t page, std::int64_t flag,
                                           const std::string& name, Listener listener) {
  issue("getArticleSkillWithNum:page:flag:name:listener:", name, listener, {num, page, flag});
}

void TqnReqManager::getArticleMaterialWithNum(std::int64_t num, std::int64_t page, std::int64_t flag,
                                              std::int64_t type, Text stringTages, const std::string& name,
                                              Listener listener) {
  issue("getArticleMaterialWithNum:page:flag:type:stringTages:name:listener:", name, listener,
        {num, page, flag, type, stringTages});
}

void TqnReqManager::getArticlesDetailInfoWithAction(QModelPtr action, const std::string& name,
                                                    Listener listener) {
  issue("getArticlesDetailInfoWithAction:name:listener:", name, listener, {action});
}

void TqnReqManager::getSkillDetailInfoWithArticleId(std::int64_t articleId, const std::string& name,
                                                    Listener listener) {
  issue("getSkillDetailInfoWithArticleId:name:listener:", name, listener, {articleId});
}

void TqnReqManager::getCompositionCommentListWithArticleId(std::int64_t articleId, std::int64_t page,
                                                           std::int64_t pageNum, const std::string& name,
                                                           Listener listener) {
  issue("getCompositionCommentListWithArticleId:page:pageNum:name:listener:", name, listener,
        {articleId, page, pageNum});
}

void TqnReqManager::getCompositionCommentReplyListWithCommentId(std::int64_t commentId,
                                                                const std::string& name, Listener listener) {
  issue("getCompositionCommentReplyListWithCommentId:name:listener:", name, listener, {commentId});
}

void TqnReqManager::commentToComposition(QModelPtr comment, const std::string& name, Listener listener) {
  issue("commentToComposition:name:listener:", name, listener, {comment});
}

void TqnReqManager::commentToCompositionComment(QModelPtr reply, const std::string& name, Listener listener) {
  issue("commentToCompositionComment:name:listener:", name, listener, {reply});
}

void TqnReqManager::reportCommentWithId(std::int64_t id, Text reportInfo, std::int64_t flag,
                                        const std::string& name, Listener listener) {
  issue("reportCommentWithId:reportInfo:flag:name:listener:", name, listener, {id, reportInfo, flag});
}

void TqnReqManager::setArticlesStatusWithAction(QModelPtr action, const std::string& name,
                                                Listener listener) {
  issue("setArticlesStatusWithAction:name:listener:", name, listener, {action});
}

void TqnReqManager::setSkillStatusWithAction(QModelPtr action, const std::string& name, Listener listener) {
  issue("setSkillStatusWithAction:name:listener:", name, listener, {action});
}

void TqnReqManager::getArticlesEnglishAction(QModelPtr action, const std::string& name, Listener listener) {
  issue("getArticlesEnglishAction:name:listener:", name, listener, {action});
}

void TqnReqManager::setArticlesEnglishAction(QModelPtr action, const std::string& name, Listener listener) {
  issue("setArticlesEnglishAction:name:listener:", name, listener, {action});
}

void TqnReqManager::getQuestionNaireListWithName(const std::string& name, QModelPtr questionNaireUserList,
                                                 Listener listener) {
  issue("getQuestionNaireListWithName:questionNaireUserList:listener:", name, listener,
        {questionNaireUserList});
}

void TqnReqManager::getRelaxHomeListWithPage(std::int64_t page, std::int64_t pageNum, const std::string& name,
                                             Listener listener) {
  issue("getRelaxHomeListWithPage:pageNum:name:listener:", name, listener, {page, pageNum});
}

void TqnReqManager::getRelaxHomeListWithPage(std::int64_t page, const std::string& name, Listener listener) {
  issue("getRelaxHomeListWithPage:name:listener:", name, listener, {page});
}

void TqnReqManager::getHotArticlesWordListWithName(const std::string& name, Listener listener) {
  issue("getHotArticlesWordListWithName:listener:", name, listener, {});
}

void TqnReqManager::getActivityListWithPage(std::int64_t page, std::int64_t pageNum, const std::string& name,
                                            Listener listener) {
  issue("getActivityListWithPage:pageNum:name:listener:", name, listener, {page, pageNum});
}

void TqnReqManager::commitActivityInfo(QModelPtr info, Paths imageList, const std::string& name,
                                       Listener listener) {
  issue("commitActivityInfo:imageList:name:listener:", name, listener, {info, imageList});
}

void TqnReqManager::searchActivityListWithActivityID(Text activityId, const std::string& name,
                                                     Listener listener) {
  issue("searchActivityListWithActivityID:name:listener:", name, listener, {activityId});
}

void TqnReqManager::activityVote(QModelPtr vote, const std::string& name, Listener listener) {
  issue("activityVote:name:listener:", name, listener, {vote});
}

void TqnReqManager::getActivitySearchListWithPage(std::int64_t page, std::int64_t pageNum,
                                                  const std::string& name, Listener listener) {
  issue("getActivitySearchListWithPage:pageNum:name:listener:", name, listener, {page, pageNum});
}

void TqnReqManager::getAdviceListByScrollWithName(const std::string& name, std::int64_t num,
                                                  std::int64_t page, Listener listener) {
  issue("getAdviceListByScrollWithName:num:page:listener:", name, listener, {num, page});
}

void TqnReqManager::applyAdviceWithName(const std::string& name, QModelPtr advice, Listener listener) {
  issue("applyAdviceWithName:advice:listener:", name, listener, {advice});
}

void TqnReqManager::getAdviceInfo(std::int64_t adviceId, const std::string& name, std::int64_t userId,
                                  std::int64_t num, std::int64_t page, Listener listener) {
  issue("getAdviceInfo:name:userID:num:page:listener:", name, listener, {adviceId, userId, num, page});
}

void TqnReqManager::getAdviceReply(std::int64_t adviceId, const std::string& name, std::int64_t num,
                                   std::int64_t page, Listener listener) {
  issue("getAdviceReply:name:num:page:listener:", name, listener, {adviceId, num, page});
}

void TqnReqManager::addAdviceReply(QModelPtr advice, const std::string& name, Listener listener) {
  issue("addAdviceReply:name:listener:", name, listener, {advice});
}

void TqnReqManager::advicePraise(QModelPtr praise, const std::string& name, Listener listener) {
  issue("advicePraise:name:listener:", name, listener, {praise});
}

void TqnReqManager::adviceCollection(QModelPtr collection, bool isAddorDelete, const std::string& name,
                                     Listener listener) {
  issue("adviceCollection:isAddorDelete:name:listener:", name, listener,
        {collection, std::int64_t{isAddorDelete}});
}

void TqnReqManager::getAdviceCollectionWithID(std::int64_t userId, std::int64_t num, std::int64_t page,
                                              const std::string& name, Listener listener) {
  issue("getAdviceCollectionWithID:num:page:name:listener:", name, listener, {userId, num, page});
}

void TqnReqManager::getAdviceTopWithID(std::int64_t userId, const std::string& name, Listener listener) {
  issue("getAdviceTopWithID:name:listener:", name, listener, {userId});
}

void TqnReqManager::getAdviceUserWithID(std::int64_t userId, const std::string& name, std::int64_t num,
                                        std::int64_t page, Listener listener) {
  issue("getAdviceUserWithID:name:num:page:listener:", name, listener, {userId, num, page});
}

void TqnReqManager::getShareListWithName(const std::string& name, std::int64_t uid, Listener listener) {
  issue("getShareListWithName:uid:listener:", name, listener, {uid});
}

void TqnReqManager::feedBack(const std::string& name, std::int64_t index, std::int64_t userId,
                             Listener listener) {
  issue("feedBack:index:userId:listener:", name, listener, {index, userId});
}

void TqnReqManager::getRelaxAdvertWithName(const std::string& name, Listener listener) {
  issue("getRelaxAdvertWithName:listener:", name, listener, {});
}

void TqnReqManager::statisticsDeviceCountsWithName(const std::string& name, Listener listener,
                                                   QModelPtr params) {
  issue("statisticsDeviceCountsWithName:listener:params:", name, listener, {params});
}

void TqnReqManager::statisticsRelaxAdvertCountsWithName(const std::string& name, Listener listener,
                                                        std::int64_t type, std::int64_t flag) {
  issue("statisticsRelaxAdvertCountsWithName:listener:type:flag:", name, listener, {type, flag});
}

void TqnReqManager::statisticsRelaxAdvertPostCountsWithName(const std::string& name, Listener listener,
                                                            std::int64_t type, std::int64_t flag,
                                                            std::int64_t status) {
  issue("statisticsRelaxAdvertPostCountsWithName:listener:type:flag:status:", name, listener,
        {type, flag, status});
}

void TqnReqManager::addUv(const std::string& name, Listener listener, QModelPtr list) {
  issue("addUv:listener:list:", name, listener, {list});
}

void TqnReqManager::addDayActive(const std::string& name, Listener listener, QModelPtr list) {
  issue("addDayActive:listener:list:", name, listener, {list});
}

void TqnReqManager::addUserShareWithName(const std::string& name, QModelPtr share, Listener listener) {
  issue("addUserShareWithName:share:listener:", name, listener, {share});
}

void TqnReqManager::addShareWorkWithName(const std::string& name, std::int64_t uid, std::int64_t score,
                                         Listener listener) {
  issue("addShareWorkWithName:uid:Score:listener:", name, listener, {uid, score});
}

void TqnReqManager::getBC_GoodsCategoryListWithName(const std::string& name, Listener listener) {
  issue("getBC_GoodsCategoryListWithName:listener:", name, listener, {});
}

void TqnReqManager::getBC_RecommendListWithName(const std::string& name, Listener listener, std::int64_t page,
                                                std::int64_t pageNum, QModelPtr model) {
  issue("getBC_RecommendListWithName:listener:page:pageNum:model:", name, listener, {page, pageNum, model});
}

void TqnReqManager::getBC_CategoryGoodsListWithName(const std::string& name, Listener listener,
                                                    std::int64_t catid) {
  issue("getBC_CategoryGoodsListWithName:listener:catid:", name, listener, {catid});
}

void TqnReqManager::addBC_ItematbCountsWithName(const std::string& name, Listener listener,
                                                QModelPtr params) {
  issue("addBC_ItematbCountsWithName:listener:params:", name, listener, {params});
}

void TqnReqManager::addBC_ItemAuthorutyWithName(const std::string& name, Listener listener,
                                                QModelPtr params) {
  issue("addBC_ItemAuthorutyWithName:listener:params:", name, listener, {params});
}

void TqnReqManager::getBC_SpecialGoodsListWithName(const std::string& name, Listener listener,
                                                   std::int64_t catid) {
  issue("getBC_SpecialGoodsListWithName:listener:catid:", name, listener, {catid});
}

void TqnReqManager::searchBC_keywordGoodsListWithName(const std::string& name, Listener listener,
                                                      QModelPtr param, std::int64_t page,
                                                      std::int64_t pageNum) {
  issue("searchBC_keywordGoodsListWithName:listener:param:page:pageNum:", name, listener,
        {param, page, pageNum});
}

void TqnReqManager::getBC_HotGoodsListWithName(const std::string& name, Listener listener) {
  issue("getBC_HotGoodsListWithName:listener:", name, listener, {});
}
