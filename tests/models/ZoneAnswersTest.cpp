/*
 * Exercises one generated record and its nested list through the whole model protocol: presence,
 * reading, writing, selection, conversion and the assign and create hooks. JSON goes through
 * readAnswer or the shared deserializer into typed fields, members without a declared field are
 * kept beside them, and the serializer writes the declared ones by index and the kept ones after
 * them. A field is addressed by its index or by its key's hash, and a flag says which is meant.
 * The last test covers the list operations and the state attached to a record.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "framework/base/QUtf16.h"
#include "framework/model/QJSONDeserializer.h"
#include "framework/model/QJSONSerializer.h"
#include "models/book/ZoneAnswers.h"
#include "tests/support/Json.h"

namespace zone_answers_test {

// Exceptions from reading pass straight through, so the tests can wrap this call in EXPECT_THROW.
std::shared_ptr<ZoneSelfAnswer> readAnswer(const std::string& text) {
  return json().deserializeAs<ZoneSelfAnswer>(text);
}

// The hash of the key "subAnswerPathList", which the hook test compares with the hash function.
// Marks may be negative, while indexes run from 0 to 27.
constexpr std::int64_t kSubAnswerPathListMark = -275870047;

TEST(ZoneSelfAnswer, NewRecordHasEveryFieldAbsent) {
  auto answer = std::make_shared<ZoneSelfAnswer>();
  EXPECT_FALSE(answer->hasId());
  EXPECT_FALSE(answer->hasSubAnswerPathList());
  // getCount adds the undeclared members to the declared ones, whereas getMemberCount is the
  // declared number alone. The two agree here because nothing has been read.
  EXPECT_EQ(answer->getCount(), 28);
  EXPECT_EQ(answer->getMemberCount(), 28);
  EXPECT_EQ(ZoneAnswerPath().getMemberCount(), 5);
  EXPECT_EQ(json().serialize(*answer), "{}");
  try {
    answer->getId();
    FAIL() << "getId of an absent id must raise";
  } catch (const QModelAccessException& e) {
    EXPECT_EQ(e.name(), "QModelAccessException");
    EXPECT_EQ(e.getAccessKey(), "id");
    // The reason is the record's description followed by the missing key, so an empty record shows
    // as "ZoneSelfAnswer:{}".
    EXPECT_EQ(e.reason(), "ZoneSelfAnswer:{}中不存在字段id");
    // The exception refers to the very record that raised, not to a copy.
    EXPECT_EQ(e.getModel(), answer);
  }
  EXPECT_THROW(answer->getNickname(), QModelAccessException);
  EXPECT_THROW(answer->getSubAnswerPathList(), QModelAccessException);
}

TEST(ZoneSelfAnswer, SettersAndPresence) {
  ZoneSelfAnswer answer;
  answer.setNickname("小明");
  EXPECT_TRUE(answer.hasNickname());
  EXPECT_EQ(answer.getNickname(), "小明");
  // nullopt is the way to make a text absent again; an empty string would count as present.
  answer.setNickname(std::nullopt);
  EXPECT_FALSE(answer.hasNickname());

  answer.setReprintFlag(false);
  // Presence is tracked apart from the value, so a flag set to false is still written.
  EXPECT_EQ(json().serialize(answer), R"({"reprint_flag":false})");
  answer.setReprintFlag(true);
  answer.setAnswerType(2);
  answer.setId(5);
  answer.setCreateTime("2015-03-01");
  // Index order, whatever the order of the setters; each kind in its form.
  EXPECT_EQ(json().serialize(answer),
            R"({"id":5,"answer_type":2,"create_time":"2015-03-01","reprint_flag":true})");

  answer.setSubAnswerPathList(std::make_shared<ZoneAnswerPathList>());
  EXPECT_TRUE(answer.hasSubAnswerPathList());
  // A null list means absent, while the empty list set before it counts as present.
  answer.setSubAnswerPathList(nullptr);
  EXPECT_FALSE(answer.hasSubAnswerPathList());
}

TEST(ZoneSelfAnswer, AnEmptyTextIsPresentAndConvertCopiesPresence) {
  ZoneSelfAnswer answer;
  answer.setNickname("");
  EXPECT_TRUE(answer.hasNickname());
  EXPECT_EQ(json().serialize(answer), R"({"nickname":""})");
  EXPECT_TRUE(readAnswer(R"({"nickname":""})")->hasNickname());

  // The target takes the source's absence as well as its texts.
  auto target = std::make_shared<ZoneSelfAnswer>();
  target->setNickname("旧");
  target->setBookName("旧");
  auto source = std::make_shared<ZoneSelfAnswer>();
  source->setBookName("新课标同步练习 数学 七年级上册");
  // convert overwrites a target that already has values: the source has no nickname, so the old
  // one is cleared and not kept.
  source->convert(target);
  EXPECT_FALSE(target->hasNickname());
  EXPECT_THROW(target->getNickname(), QModelAccessException);
  EXPECT_EQ(target->getBookName(), "新课标同步练习 数学 七年级上册");
  // The source must still have its name afterwards, which shows that convert copies texts and does
  // not move them.
  EXPECT_EQ(source->getBookName(), "新课标同步练习 数学 七年级上册");
}

// The reader moves texts into the fields; texts a record takes from a kept
// field are copies, so one generic reply converts any number of times.
TEST(ZoneSelfAnswer, TextsTakenFromAGenericModelStayInIt) {
  // The text is longer than a string's internal buffer, so moving it would take its heap storage
  // and leave the generic model without it.
  const std::string text = R"({"nickname":"a text well past the short-string size","id":1})";
  const QModelPtr generic = json().deserialize(text);
  // The second pass matters: had the first conversion moved the text out, this one would find it
  // gone.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(generic->convertTo<ZoneSelfAnswer>()->getNickname(), "a text well past the short-string size");
  }
  EXPECT_EQ(json().serialize(*generic), text);
  EXPECT_EQ(readAnswer(text)->getNickname(), "a text well past the short-string size");
}

// A value of the wrong type rarely raises. A scalar field given a text or an object becomes
// present with zero, and a text field given something else becomes absent; numbers that do not fit
// do raise.
TEST(ZoneSelfAnswer, ReadsEachKindAsTheFieldProtocolSays) {
  auto fromText = readAnswer(R"({"id":"12","nickname":5,"answer_type":{"a":1}})");
  EXPECT_TRUE(fromText->hasId());
  EXPECT_EQ(fromText->getId(), 0);  // a text gives a scalar its zero value
  EXPECT_FALSE(fromText->hasNickname());
  EXPECT_EQ(fromText->getAnswerType(), 0);
  EXPECT_EQ(fromText->getGettersSize(), 0u);  // declared fields are never kept

  auto answer = std::make_shared<ZoneSelfAnswer>();
  answer->setId(3);
  answer->setNickname("n");
  // A null in the JSON leaves the earlier value in place, unlike a value of the wrong type, which
  // replaces or clears it.
  json().deserialize(R"({"id":null,"nickname":null})", answer);
  EXPECT_EQ(answer->getId(), 3);
  EXPECT_EQ(answer->getNickname(), "n");
  json().deserialize(R"({"nickname":[1]})", answer);
  EXPECT_FALSE(answer->hasNickname());  // no text makes a text field absent

  // Numbers the kind cannot take raise; fields read before stay set.
  auto partial = std::make_shared<ZoneSelfAnswer>();
  // 3000000000 is too large for the int field answer_type, yet the same number is accepted by the
  // long id at the end of this test.
  EXPECT_THROW(json().deserialize(R"({"id":1,"answer_type":3000000000})", partial), QBaseValueCastException);
  EXPECT_EQ(partial->getId(), 1);
  // A boolean field does not accept 1 for true, and an integer field does not round a fraction.
  EXPECT_THROW(readAnswer(R"({"reprint_flag":1})"), QBaseValueCastException);
  EXPECT_THROW(readAnswer(R"({"page":1.5})"), QBaseValueCastException);
  EXPECT_EQ(readAnswer(R"({"id":3000000000})")->getId(), 3000000000);
}

TEST(ZoneSelfAnswer, ReadsTheNestedListIntoTypedRecords) {
  auto answer =
      readAnswer(R"({"id":7,"subAnswerPathList":[{"id":1,"answer_id":7,"answer_img":"p/1.jpg","num":1}]})");
  EXPECT_EQ(answer->getId(), 7);
  const auto& list = answer->getSubAnswerPathList();
  // The size has to be right before item(0) is used, hence ASSERT.
  ASSERT_EQ(list->size(), 1u);
  auto path = list->item(0);
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path->getAnswerImg(), "p/1.jpg");
  EXPECT_EQ(path->getNum(), 1);
  EXPECT_FALSE(path->hasCreateTime());
  // Either bracket is read into the class the field names.
  auto fromObject = readAnswer(R"({"subAnswerPathList":{"a":{"num":3}}})");
  // An object in place of the array still gives a list: the value under "a" becomes its one item.
  ASSERT_EQ(fromObject->getSubAnswerPathList()->size(), 1u);
  EXPECT_EQ(fromObject->getSubAnswerPathList()->item(0)->getNum(), 3);
}

TEST(ZoneSelfAnswer, KeepsUndeclaredMembersAndWritesThemLast) {
  auto answer = readAnswer(R"({"extra":{"a":[1,2]},"sub_answer_path_list":[],"id":5})");
  EXPECT_EQ(answer->getGettersSize(), 2u);
  EXPECT_FALSE(answer->hasSubAnswerPathList());  // the key is exact, case and all
  // 28 declared fields and 2 kept members make 30, although just one declared field is present.
  EXPECT_EQ(answer->getCount(), 30);
  // Declared fields come first by index, then the kept ones in the order they were read, so id
  // moves ahead of "extra".
  EXPECT_EQ(json().serialize(*answer), R"({"id":5,"extra":{"a":[1,2]},"sub_answer_path_list":[]})");
}

TEST(ZoneSelfAnswer, HooksAnswerAnIndexAndAKeyMarkEachByItsFlag) {
  // Ties the constant to the hash function; the checks below would mean nothing if the two
  // differed.
  EXPECT_EQ(qtext::hashAscii("subAnswerPathList"), kSubAnswerPathListMark);
  auto list = std::make_shared<ZoneAnswerPathList>();
  // Both getters name the same field, one by index without a key, the other by the key's mark
  // together with its text. Passing the key is what makes the mark count as a hash.
  const QFieldGetter getters[] = {
      QFieldGetter::createWithMark(27, list),
      QFieldGetter::createWithMark(kSubAnswerPathListMark, "subAnswerPathList", list)};
  for (const QFieldGetter& getter : getters) {
    ZoneSelfAnswer answer;
    EXPECT_TRUE(answer.onAssignField(getter.getMark(), getter)) << getter.getMark();
    EXPECT_EQ(answer.getSubAnswerPathList(), list) << getter.getMark();
    // The selection has to use the same flag as the getter, since a bare number does not tell
    // whether it is an index or a hash.
    const auto item = getter.isIndexMark() ? QFieldSelectionItem::index(27)
                                           : QFieldSelectionItem::field(kSubAnswerPathListMark);
    EXPECT_EQ(json().serialize(answer, {item}), R"({"subAnswerPathList":[]})");
  }
  // A mark under the other flag names nothing: not taken, nothing written.
  ZoneSelfAnswer answer;
  answer.setId(1);
  // The right number under the wrong flag: the hash is offered as an index, and after that 27 is
  // offered as a key's mark. Both are refused with false and leave the field absent.
  EXPECT_FALSE(answer.onAssignField(kSubAnswerPathListMark,
                                    QFieldGetter::createWithMark(kSubAnswerPathListMark, list)));
  EXPECT_FALSE(answer.onAssignField(27, QFieldGetter::createWithMark(27, "x", list)));
  EXPECT_FALSE(answer.hasSubAnswerPathList());
  // Past the table the hooks defer to the base.
  EXPECT_FALSE(answer.onAssignField(28, QFieldGetter::createWithMark(28, QBaseValue::packInt(1))));
  EXPECT_EQ(json().serialize(answer, {QFieldSelectionItem::index(28)}), "{}");
  EXPECT_EQ(json().serialize(answer, {QFieldSelectionItem::index(0)}), R"({"id":1})");
  EXPECT_EQ(json().serialize(answer, {QFieldSelectionItem::field(0)}), "{}");  // the empty key's mark
  // key() hashes the name itself and so reaches the same field as index 0.
  EXPECT_EQ(json().serialize(answer, {QFieldSelectionItem::key("id")}), R"({"id":1})");

  // With true as first argument the mark is read as an index, with false as a key's hash. A
  // combination that names no model field gives a generic model instead of the field's class.
  EXPECT_STREQ(answer.createModel(true, 27, true)->className(), "ZoneAnswerPathList");
  EXPECT_STREQ(answer.createModel(false, 27, true)->className(), "QBaseObjectModel");
  EXPECT_STREQ(answer.createModel(true, kSubAnswerPathListMark, true)->className(), "QBaseObjectModel");
  EXPECT_STREQ(answer.createModel(false, kSubAnswerPathListMark, true)->className(), "ZoneAnswerPathList");
}

TEST(ZoneSelfAnswer, AKeyWhoseHashIsAnIndexIsAnUnknownKey) {
  // The empty key hashes to 0, the index of "id"; "\u001b" hashes to 27.
  auto answer = readAnswer(R"({"":5,"\u001b":[],"id":9})");
  // Were the flag ignored, the value 5 under the empty key would have landed in id.
  EXPECT_EQ(answer->getId(), 9);
  EXPECT_FALSE(answer->hasSubAnswerPathList());
  EXPECT_EQ(answer->getGettersSize(), 2u);
  // Both odd keys come back after the declared field, the control character in its escaped form.
  EXPECT_EQ(json().serialize(*answer), R"({"id":9,"":5,"\u001b":[]})");
}

TEST(ZoneSelfAnswer, RoundTripsEveryFieldByteForByte) {
  // All 28 declared fields are present and stand in index order, as a byte-for-byte comparison
  // needs. Among them are an id beyond 32 bits, escaped quotes, a backslash, a negative number, a
  // zero and a false; the second path has just "num", so its absent fields must stay absent.
  const std::string text =
      R"({"id":9000000000,"user_id":2,"nickname":"小明","head_portrait":"h.png","book_id":4,)"
      R"("cover_photo":"c.jpg","cover_photo_thumb":"ct.jpg","cip_photo":"cip.jpg","book_name":"数学 \"七\"",)"
      R"("subject_id":10,"subject_name":"数学","grade_name":"七年级","grade_id":13,"bar_code":"9787",)"
      R"("book_version_id":15,"version":"人教版","answer_type":-1,"volumes_id":18,"friend_visible":1,)"
      R"("create_time":"2015-03-01 08:00:00","flag":0,"reprint_flag":false,"owner_id":23,"owner_name":"老师",)"
      R"("page":1,"num_per_page":20,"sort_id":27,"subAnswerPathList":[{"id":1,"answer_id":9000000000,)"
      R"("answer_img":"a\\b.jpg","num":1,"create_time":"t"},{"num":2}],"extra":[1,"x"]})";
  auto answer = readAnswer(text);
  // "extra" is the one member without a declared field; any other count would mean that a declared
  // key was missed.
  EXPECT_EQ(answer->getGettersSize(), 1u);
  EXPECT_EQ(answer->getBookName(), "数学 \"七\"");
  EXPECT_EQ(json().serialize(*answer), text);
}

TEST(ZoneSelfAnswer, WritesSelectedFieldsInSelectionOrder) {
  auto answer = readAnswer(R"({"id":5,"nickname":"n","extra":1})");
  using S = QFieldSelectionItem;
  // By mark or index alike; absent and kept fields are never written.
  const QFieldSelection selection = {S::key("nickname"), S::index(0), S::index(1), S::key("extra")};
  // The nickname comes before the id because the selection says so. The absent user_id at index 1
  // and the kept "extra" are passed over silently.
  EXPECT_EQ(json().serialize(*answer, selection), R"({"nickname":"n","id":5})");
}

TEST(ZoneSelfAnswer, NestedSelectionAppliesToEveryItemOfAList) {
  auto answer = readAnswer(
      R"({"id":5,"nickname":"n","subAnswerPathList":[{"id":1,"num":1},{"id":2,"num":2,"answer_img":"a"}]})");
  using S = QFieldSelectionItem;
  // The inner selection given for the list field is applied to its items, not to the list itself.
  // field() takes the ready mark where key() would compute it.
  const QFieldSelection selection = {S::key("id"), S::field(kSubAnswerPathListMark, {S::key("num")}),
                                     S::key("nickname")};
  EXPECT_EQ(json().serialize(*answer, selection),
            R"({"id":5,"subAnswerPathList":[{"num":1},{"num":2}],"nickname":"n"})");
  // The description accepts the same selection and differs from the JSON in putting the class name
  // before each model.
  EXPECT_EQ(answer->descriptionWithFields(selection),
            R"(ZoneSelfAnswer:{"id":5,"subAnswerPathList":ZoneAnswerPathList:[ZoneAnswerPath:{"num":1},)"
            R"(ZoneAnswerPath:{"num":2}],"nickname":"n"})");
}

TEST(ZoneSelfAnswer, DescriptionNamesEveryClass) {
  auto answer = readAnswer(R"({"id":5,"subAnswerPathList":[{"num":1}]})");
  EXPECT_EQ(answer->description(),
            R"(ZoneSelfAnswer:{"id":5,"subAnswerPathList":ZoneAnswerPathList:[ZoneAnswerPath:{"num":1}]})");
}

TEST(ZoneSelfAnswer, ConvertIntoTheSameClassSharesNestedModels) {
  auto source =
      readAnswer(R"({"id":5,"reprint_flag":false,"subAnswerPathList":[{"num":1}],"extra":{"k":1}})");
  auto copy = source->convertTo<ZoneSelfAnswer>();
  EXPECT_EQ(copy->getId(), 5);
  EXPECT_FALSE(copy->getReprintFlag());
  EXPECT_FALSE(copy->hasNickname());
  // The list is shared, so a change made to it through the copy also shows in the source.
  EXPECT_EQ(copy->getSubAnswerPathList(), source->getSubAnswerPathList());
  // Kept fields are copied deeply.
  ASSERT_EQ(copy->getGettersSize(), 1u);
  // Unlike the typed list, the model under "extra" is a new object with equal content.
  EXPECT_NE(copy->getGetter(0).getModelValue(), source->getGetter(0).getModelValue());
  EXPECT_EQ(json().serialize(*copy), json().serialize(*source));

  // Another class takes only what the source kept, by key.
  auto path = source->convertTo<ZoneAnswerPath>();
  // Both classes declare "id", yet it is not carried over: between different classes the source's
  // declared fields are left out, and what it kept goes over by key.
  EXPECT_FALSE(path->hasId());
  EXPECT_EQ(json().serialize(*path), R"({"extra":{"k":1}})");
}

TEST(ZoneSelfAnswer, ConvertOfAGenericTreeMakesTypedModelsAtEveryDepth) {
  QModelPtr generic = json().deserialize(
      R"({"id":7,"subAnswerPathList":[{"num":1,"meta":{"a":[1]}},{"num":2}],"more":[{"x":1}]})");
  // A generic source keeps each member by key, so here id and the list do reach the declared
  // fields, and the list's items become typed records.
  auto answer = generic->convertTo<ZoneSelfAnswer>();
  EXPECT_EQ(answer->getId(), 7);
  const auto& list = answer->getSubAnswerPathList();
  ASSERT_EQ(list->size(), 2u);
  ASSERT_NE(list->item(0), nullptr);
  ASSERT_NE(list->item(1), nullptr);
  EXPECT_EQ(list->item(1)->getNum(), 2);
  // Under undeclared keys, new generic copies, never the source's models.
  const QModelPtr& meta = list->item(0)->getGetter(0).getModelValue();
  EXPECT_STREQ(meta->className(), "QBaseObjectModel");
  // The texts are equal because the source already lists its declared keys in index order,
  // followed by the undeclared one.
  EXPECT_EQ(json().serialize(*answer), json().serialize(*generic));
}

TEST(ZoneSelfAnswer, ModelOfAnotherClassIsConvertedIntoTheFieldsClass) {
  // Reached by filling a record by position from a generic array.
  QModelPtr generic = json().deserialize(R"([{"num":3},{"num":4}])");
  ZoneSelfAnswer answer;
  // The generic list is converted on assignment, so the getter can return the typed list; its
  // items become ZoneAnswerPath records.
  EXPECT_TRUE(answer.onAssignField(27, QFieldGetter::createWithMark(27, generic)));
  ASSERT_EQ(answer.getSubAnswerPathList()->size(), 2u);
  EXPECT_EQ(answer.getSubAnswerPathList()->item(1)->getNum(), 4);
  // The result true says that the index is known, not that the value was usable: a number in a
  // model field makes it absent.
  EXPECT_TRUE(answer.onAssignField(27, QFieldGetter::createWithMark(27, QBaseValue::packInt(1))));
  EXPECT_FALSE(answer.hasSubAnswerPathList());
}

TEST(ZoneAnswerPathList, ListOperations) {
  auto make = [](std::int64_t num) {
    auto path = std::make_shared<ZoneAnswerPath>();
    path->setNum(num);
    return path;
  };
  // Writes the nums side by side, so one string shows both order and content; it relies on
  // one-digit values.
  auto nums = [](const ZoneAnswerPathList& list) {
    std::string out;
    for (std::size_t i = 0; i < list.size(); ++i) out += std::to_string(list.item(i)->getNum());
    return out;
  };
  ZoneAnswerPathList two;
  two.add(make(1));
  two.add(make(2));
  auto target = std::make_shared<ZoneAnswerPathList>();
  target->add(make(0));
  // Converting a list appends to the target and does not replace it: 0 is there already, then 1
  // and 2 follow.
  two.convert(target);
  EXPECT_EQ(nums(*target), "012");
  EXPECT_NE(target->item(1), two.item(0));  // converted, not shared

  ZoneAnswerPathList three;
  for (int n : {7, 8, 9}) three.add(make(n));
  // Inserting 1 and 2 at position 1 of 7, 8, 9 gives 7, 1, 2, 8, 9.
  three.insertAll(1, two);
  EXPECT_EQ(nums(three), "71289");
  QModelPtr shared = three.get(1);
  // The item 1 now stands at positions 1 and 4, as 7, 1, 2, 8, 1, 9. removeWithItem takes out both
  // places, leaving 7, 2, 8, 9.
  three.insert(4, shared);
  three.removeWithItem(shared);
  EXPECT_EQ(nums(three), "7289");

  auto item = ZoneSelfAnswerList().createItemModel();
  // The factory returns a general model pointer, so the cast shows that the list makes its own
  // record class.
  EXPECT_NE(std::dynamic_pointer_cast<ZoneSelfAnswer>(item), nullptr);
  // The application's view state rides on the record, never in its JSON.
  struct ViewState {
    int height = 0;
  };
  auto answer = std::dynamic_pointer_cast<ZoneSelfAnswer>(item);
  // The first use creates the state with its default height of 0 and returns a reference to it;
  // findExtension then finds the same object by type.
  answer->extension<ViewState>().height = 40;
  EXPECT_EQ(answer->findExtension<ViewState>()->height, 40);
  EXPECT_EQ(json().serialize(*answer), "{}");
}

}  // namespace zone_answers_test
