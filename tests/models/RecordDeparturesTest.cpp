// The records whose tables depart from the plain pattern: kinds that look
// alike but are not, subclasses numbering on from their base, getters that
// never raise, the row-protocol hook, extensible records and nesting across
// the two families.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/base/QBaseValue.h"
#include "framework/model/QJSONDeserializer.h"
#include "framework/model/QJSONSerializer.h"
#include "models/book/BookApplications.h"
#include "models/book/Books.h"
#include "models/book/TextbookVersions.h"
#include "models/book/ZonePapers.h"
#include "models/community/AdvertsAndStatistics.h"
#include "models/community/AdviceMessagesSharing.h"
#include "models/community/AreasAndSchools.h"
#include "models/community/RelaxArticles.h"
#include "models/community/UserAccounts.h"
#include "models/community/WritingArticles.h"
#include "tests/support/Json.h"

namespace record_departures_test {

using S = QFieldSelectionItem;

// A class without the member makes the inner requirement fail to substitute, which yields false
// instead of a compile error. Classes that never mention the row protocol can therefore be asked
// too.
template <class T>
constexpr bool kAdoptsRow = requires {
  requires T::kAdoptsRowProtocol;
};

// The value 3000000000 is above 2147483647, the largest 32-bit int, so it tells the two integer
// kinds apart: a long field stores and writes it back, an int field raises
// QBaseValueCastException.
TEST(RecordKinds, LongFieldsKeepWideNumbersWhereIntFieldsRaise) {
  auto book = json().deserializeAs<TqnBook>(R"({"type":3000000000})");
  EXPECT_EQ(book->getType(), 3000000000);
  EXPECT_EQ(json().serialize(*book), R"({"type":3000000000})");
  auto chapter = json().deserializeAs<TqnChapter>(R"({"number":3000000000})");
  EXPECT_EQ(chapter->getNumber(), 3000000000);

  // Both keys sit in the same record as the wide "type", so the width belongs to the single field
  // and not to the class.
  for (const char* text : {R"({"page":3000000000})", R"({"book_type":3000000000})"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(json().deserializeAs<TqnBook>(text), QBaseValueCastException);
  }
  // The key "number" is wide in TqnChapter but narrow here; equal key names say nothing about the
  // kind.
  EXPECT_THROW(json().deserializeAs<TqnBookInfo>(R"({"number":3000000000})"), QBaseValueCastException);
  // Fields taken before the one that raised stay set.
  auto partly = std::make_shared<TqnBook>();
  // The caller must own the record to see this, since deserializeAs hands nothing back when it
  // throws. Text order matters as well: "id" is taken before "page" raises.
  EXPECT_THROW(json().deserialize(R"({"id":5,"page":3000000000})", partly), QBaseValueCastException);
  EXPECT_EQ(partly->getId(), 5);
  EXPECT_FALSE(partly->hasPage());

  auto uv = json().deserializeAs<TqnStatisticsUV>(R"({"id":3000000000,"device_num":"d"})");
  EXPECT_EQ(uv->getId(), 3000000000);
  // An article id is an int field, unlike the id of the UV statistics just above.
  EXPECT_THROW(json().deserializeAs<TqnArticle>(R"({"id":3000000000})"), QBaseValueCastException);
}

// This id is a text field although its content looks numeric. A JSON number is not turned into
// "12"; it leaves the field absent without raising.
TEST(RecordKinds, TextbookVersionIdIsText) {
  auto version = json().deserializeAs<TqnBookVersion>(R"({"id":"12","name":"人教版"})");
  EXPECT_EQ(version->getId(), "12");
  EXPECT_EQ(json().serialize(*version), R"({"id":"12","name":"人教版"})");

  auto numeric = json().deserializeAs<TqnBookVersion>(R"({"id":12})");
  EXPECT_FALSE(numeric->hasId());
  try {
    // The try block is needed because the test looks inside the exception. If getId returned
    // normally, FAIL would end the test.
    numeric->getId();
    FAIL() << "an id read from a number must be absent";
  } catch (const QModelAccessException& e) {
    EXPECT_EQ(e.getAccessKey(), "id");
  }
  // The number is not kept as an undeclared member either: the declared field consumed it, so
  // nothing is left to write.
  EXPECT_EQ(json().serialize(*numeric), "{}");
}

// An absent sex answers 0 and an absent version answers nullopt. Since 0 could also be a stored
// value, hasSex is what tells the two cases apart.
TEST(RecordGetters, SexAndOptionVersionNeverRaise) {
  auto user = json().deserializeAs<TqnUser>(R"({"id":1})");
  EXPECT_FALSE(user->hasSex());
  EXPECT_EQ(user->getSex(), 0);
  // Reading the default 0 stores nothing, so "sex" stays out of the JSON until the setter runs.
  EXPECT_EQ(json().serialize(*user), R"({"id":1})");
  user->setSex(2);
  EXPECT_EQ(user->getSex(), 2);
  EXPECT_EQ(json().serialize(*user), R"({"id":1,"sex":2})");
  // Not raising is a property of single fields; the nickname of the same user still raises when
  // absent.
  EXPECT_THROW(user->getNickname(), QModelAccessException);

  auto option = json().deserializeAs<TqnOptional>(R"({"id":1,"value":1})");
  EXPECT_FALSE(option->hasVersion());
  EXPECT_EQ(option->getVersion(), std::nullopt);
  EXPECT_THROW(option->getInfo(), QModelAccessException);
  option->setVersion("2.3");
  EXPECT_EQ(option->getVersion(), "2.3");
}

// Advert rows are articles that often lack a title or a picture.
TEST(RecordGetters, ArticleTitleAndPictureNeverRaise) {
  auto article = json().deserializeAs<RelaxArticleBase>(R"({"id":4})");
  EXPECT_EQ(article->getTitle(), std::nullopt);
  EXPECT_EQ(article->getPhotoThumbnail(), std::nullopt);
  // The release time of the same article keeps the raising getter, so callers need hasReleaseTime
  // or a handler there.
  EXPECT_THROW(article->getReleaseTime(), QModelAccessException);
  article->setTitle("标题");
  EXPECT_EQ(article->getTitle(), "标题");
  EXPECT_EQ(json().serialize(*article), R"({"id":4,"title":"标题"})");
}

// The school's five fields take indexes 0 to 4, then uid is 5 and time is 6, seven in all. The
// input lists its keys in reverse to show that writing follows the index and not the order of
// reading.
TEST(RecordSubclasses, PendingSchoolNumbersOnFromTheSchool) {
  auto pending = json().deserializeAs<TqnPendingSchool>(
      R"({"time":"t","uid":7,"num":3,"type":1,"parent_id":9,"name":"一中","id":2})");
  EXPECT_EQ(pending->getMemberCount(), 7);
  // Indexes 4 and 5 are the two sides of the seam: the last inherited field and the first own one.
  // A field added to the school would shift the subclass's numbers.
  EXPECT_EQ(json().serialize(*pending, {S::index(4)}), R"({"num":3})");
  EXPECT_EQ(json().serialize(*pending, {S::index(5)}), R"({"uid":7})");
  EXPECT_EQ(json().serialize(*pending),
            R"({"id":2,"name":"一中","parent_id":9,"type":1,"num":3,"uid":7,"time":"t"})");

  // Converting into the same class has to copy both halves, the own uid as well as the inherited
  // num.
  auto copy = pending->convertTo<TqnPendingSchool>();
  EXPECT_EQ(copy->getUid(), 7);
  EXPECT_EQ(copy->getNum(), 3);
  // A plain school takes the school's fields and keeps nothing of the rest.
  auto school = pending->convertTo<TqnSchool>();
  EXPECT_EQ(json().serialize(*school), R"({"id":2,"name":"一中","parent_id":9,"type":1,"num":3})");
}

// The subclass declares "title" again, so one object has two storages for that key. Reading JSON
// fills the subclass's storage, and the getter answers from it even through a reference to the
// base.
TEST(RecordSubclasses, NotifierMessageTitleTakesOverTheBases) {
  auto message = json().deserializeAs<TqnNotifierMessage>(R"({"id":1,"title":"通知","nickname":"小红"})");
  EXPECT_EQ(message->getMemberCount(), 12);
  EXPECT_EQ(message->getTitle(), "通知");
  EXPECT_EQ(static_cast<const TqnMessage&>(*message).getTitle(), "通知");
  EXPECT_EQ(message->getNickname(), "小红");
  // The base's index 6 holds its own storage, which reading left empty.
  EXPECT_EQ(json().serialize(*message, {S::index(6)}), "{}");
  // The title comes after the nickname because it is written at the subclass's index, past the
  // base's fields, and not at the base's index 6.
  EXPECT_EQ(json().serialize(*message), R"({"id":1,"nickname":"小红","title":"通知"})");

  // Only the base's convert fills the base's storage; both are then written.
  auto plain = json().deserializeAs<TqnMessage>(R"({"id":1,"title":"旧"})");
  auto converted = plain->convertTo<TqnNotifierMessage>();
  // hasTitle looks at the subclass's storage, which the base's convert did not touch, although the
  // JSON would already contain a title.
  EXPECT_FALSE(converted->hasTitle());
  converted->setTitle("新");
  // The key appears twice, the base's value first, because the writer goes through the indexes and
  // does not merge equal keys.
  EXPECT_EQ(json().serialize(*converted), R"({"id":1,"title":"旧","title":"新"})");
}

TEST(RecordSubclasses, ApplyBookMessagesBuildOnTheMessage) {
  auto message = json().deserializeAs<TqnApplyBookMessage>(R"({"id":1,"nickname":"n","book_id":8})");
  EXPECT_EQ(message->getMemberCount(), 12);
  EXPECT_EQ(message->getBookId(), 8);
  EXPECT_EQ(message->getNickname(), "n");
  // Index 7 is selected but absent and is skipped without a gap. The others give id at 0, nickname
  // at 8 and book_id at 11, the last of the twelve indexes.
  EXPECT_EQ(json().serialize(*message, {S::index(0), S::index(7), S::index(8), S::index(11)}),
            R"({"id":1,"nickname":"n","book_id":8})");
  EXPECT_EQ(json().serialize(*message, {S::index(7)}), "{}");

  // A plain message read from the same text is the yardstick: equal output means the subclass
  // changes neither the fields nor their order. The time is beyond 32 bits, so it must be a long
  // field in both.
  const std::string text = R"({"id":1,"content":"c","time":3000000000,"book_id":8,"nickname":"n"})";
  auto noPass = json().deserializeAs<TqnApplyBookNoPassMessage>(text);
  EXPECT_EQ(noPass->getMemberCount(), 11);
  EXPECT_EQ(json().serialize(*noPass), json().serialize(*json().deserializeAs<TqnMessage>(text)));
}

// Book records nest community records and the reverse, so a typed getter has to work at each step
// down: subject, book, answer, then the inner answer list.
TEST(RecordNesting, FamiliesNestEachOthersClasses) {
  auto subject =
      json().deserializeAs<TqnSubject>(R"({"id":1,"book_list":[{"id":5,"catalog_info":{"id":9},)"
                                       R"("user_answer_list":[{"id":1,"answer_list":[{"id":2}]}]}]})");
  auto book = subject->getBookList()->item(0);
  // The ASSERT forms end the test here, where going on would dereference a null item.
  ASSERT_NE(book, nullptr);
  EXPECT_EQ(book->getCatalogInfo()->getId(), 9);
  auto answer = book->getUserAnswerList()->item(0);
  ASSERT_NE(answer, nullptr);
  ASSERT_NE(answer->getAnswerList()->item(0), nullptr);
  EXPECT_EQ(answer->getAnswerList()->item(0)->getId(), 2);
  EXPECT_FALSE(book->hasName());

  auto user = json().deserializeAs<TqnUser>(
      R"({"province":{"id":1},"city":{"id":2},"county":{"id":3},"school":{"id":4},"grade":{"id":5}})");
  EXPECT_EQ(user->getProvince()->getId(), 1);
  EXPECT_EQ(user->getCity()->getId(), 2);
  EXPECT_EQ(user->getCounty()->getId(), 3);
  EXPECT_EQ(user->getSchool()->getId(), 4);
  EXPECT_EQ(user->getGrade()->getId(), 5);

  // A school holds users and a user holds a school, so the two classes refer to each other. The
  // key is in camel case and must match exactly.
  auto info = json().deserializeAs<TqnSchoolInfo>(R"({"praiseUserList":[{"id":6,"school":{"id":4}}]})");
  EXPECT_EQ(info->getPraiseUserList()->item(0)->getSchool()->getId(), 4);
}

// The getter and the JSON keep the password, while the description shows its key without its
// value. Logs can thus tell that a password is set.
TEST(RecordDescription, UserPasswordIsNeverShown) {
  auto user = json().deserializeAs<TqnUser>(R"({"id":1,"account":"u","password":"s3cr3t-pw"})");
  EXPECT_EQ(user->getPassword(), "s3cr3t-pw");
  const std::string description = user->description();
  EXPECT_TRUE(description.starts_with("TqnUser:")) << description;
  EXPECT_NE(description.find("\"password\""), std::string::npos) << description;
  EXPECT_EQ(description.find("s3cr3t-pw"), std::string::npos) << description;
  // Nor inside a list, nor in the access exception's reason.
  TqnUserList list;
  // The list builds its description from those of its items, so the value has to stay hidden one
  // level down too.
  list.add(user);
  EXPECT_EQ(list.description().find("s3cr3t-pw"), std::string::npos);
  try {
    // The absent nickname raises, and the reason of that exception includes the record's
    // description, which makes it another way for the value to reach a log.
    user->getNickname();
    FAIL();
  } catch (const QModelAccessException& e) {
    EXPECT_EQ(e.reason().find("s3cr3t-pw"), std::string::npos) << e.reason();
  }
  // The JSON text itself, which the server needs, keeps it.
  EXPECT_NE(json().serialize(*user).find("s3cr3t-pw"), std::string::npos);
}

TEST(RecordHooks, RowProtocolAndExtensions) {
  // These are compile-time checks, so a changed flag in a table breaks the build of this test and
  // not its run. For users the record carries the trait, for articles and categories the list
  // does.
  static_assert(kAdoptsRow<TqnUser> && kAdoptsRow<TqnStatisticsDay>);
  static_assert(kAdoptsRow<RelaxArticleBaseList> && kAdoptsRow<RelaxCategoryList>);
  static_assert(!kAdoptsRow<TqnUserList> && !kAdoptsRow<RelaxArticleBase> && !kAdoptsRow<RelaxCategory>);
  static_assert(!kAdoptsRow<TqnStatisticsDayList> && !kAdoptsRow<TqnBook>);

  // Lists make the extensible class, which carries attached state outside its JSON.
  const std::shared_ptr<AQListModel> lists[] = {
      std::make_shared<ZoneSelfPaperList>(), std::make_shared<TqnArticleSkillCommentList>(),
      std::make_shared<TqnArticleSkillCommentReplyList>(), std::make_shared<TqnMessageList>(),
      std::make_shared<TqnNotifierMessageList>()};
  // The items are made through the base list type, so the dynamic_cast finds out at run time
  // whether the class behind each one is extensible.
  for (const auto& list : lists) {
    SCOPED_TRACE(list->className());
    // The raw extensions pointer below points into this item, so the item must stay alive as long
    // as it is used.
    QModelPtr item = list->createItemModel();
    auto* extensions = dynamic_cast<QModelExtensions*>(item.get());
    ASSERT_NE(extensions, nullptr);
    // The extension is addressed by its type alone; extension gives a reference to assign to and
    // findExtension a pointer to what was stored.
    extensions->extension<std::string>() = "view state";
    EXPECT_EQ(*extensions->findExtension<std::string>(), "view state");
    EXPECT_EQ(json().serialize(*item), "{}");
  }
  // Book items are not extensible, so the cast gives null. The temporaries live to the end of the
  // statement, long enough for the cast.
  EXPECT_EQ(dynamic_cast<QModelExtensions*>(TqnBookList().createItemModel().get()), nullptr);
}

}  // namespace record_departures_test
