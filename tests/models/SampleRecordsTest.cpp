/*
 * Checks the classes generated from the sample tables where they differ from a plain record:
 * subclass numbering, keys declared twice, getters that do not raise, floating kinds and nesting.
 * Values go in as JSON or straight through onAssignField and are compared through getters and
 * serialized text. Selections by index show which storage holds a value.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "framework/base/QUtf16.h"
#include "framework/model/QJSONDeserializer.h"
#include "framework/model/QJSONSerializer.h"
#include "tests/models/SampleRecords.h"
#include "tests/support/Json.h"

namespace sample_records_test {

// No key is passed, so the mark counts as a field index and not as a key's hash.
QFieldGetter textField(std::int64_t mark, const char* text) {
  return QFieldGetter::createWithMark(mark, std::string(text));
}

TEST(GeneratedSubclass, NumbersItsFieldsAfterTheBase) {
  SampleNotice notice;
  // The base has indexes 0 to 5 and the notice adds 6 and 7. Index 7 is therefore its own, 0 goes
  // to the base, and 8 is refused with false.
  EXPECT_EQ(SampleMessage().getMemberCount(), 6);
  EXPECT_EQ(notice.getMemberCount(), 8);
  EXPECT_TRUE(notice.onAssignField(7, QFieldGetter::createWithMark(7, QBaseValue::packBoolean(true))));
  EXPECT_TRUE(notice.getUrgent());
  EXPECT_TRUE(notice.onAssignField(0, QFieldGetter::createWithMark(0, QBaseValue::packInt(4))));
  EXPECT_EQ(notice.getId(), 4);
  EXPECT_FALSE(notice.onAssignField(8, QFieldGetter::createWithMark(8, QBaseValue::packInt(1))));
  EXPECT_EQ(json().serialize(notice), R"({"id":4,"urgent":true})");
  EXPECT_STREQ(SampleNoticeList().createItemModel()->className(), "SampleNotice");

  // SampleEcho adds no fields, so "extra" is kept as undeclared and written last. The text equals
  // the output because its keys already stand in index order.
  const std::string text = R"({"id":1,"title":"t","sex":2,"extra":3})";
  auto echo = json().deserializeAs<SampleEcho>(text);
  EXPECT_EQ(echo->getMemberCount(), 6);
  EXPECT_EQ(echo->getTitle(), "t");
  EXPECT_EQ(json().serialize(*echo), text);
  EXPECT_EQ(echo->convertTo<SampleEcho>()->getSex(), 2);
}

TEST(GeneratedSubclass, RedeclaredKeyReachesTheSubclassField) {
  using S = QFieldSelectionItem;
  auto notice = json().deserializeAs<SampleNotice>(R"({"id":1,"title":"own"})");
  // The getter is called through the base type and still answers from the subclass's storage.
  const SampleMessage& asBase = *notice;
  EXPECT_EQ(asBase.getTitle(), "own");
  // The base's index 1 writes the base's own storage, which reading left empty.
  EXPECT_EQ(json().serialize(*notice, {S::index(1)}), "{}");
  EXPECT_EQ(json().serialize(*notice, {S::index(6)}), R"({"title":"own"})");
  EXPECT_EQ(json().serialize(*notice), R"({"id":1,"title":"own"})");

  // The base's hook assigns through the subclass's setter.
  EXPECT_TRUE(notice->onAssignField(1, textField(1, "by index")));
  // Index 1 belongs to the base, yet the value ends up in the subclass's storage at index 6; the
  // base's stays empty.
  EXPECT_EQ(notice->getTitle(), "by index");
  EXPECT_EQ(json().serialize(*notice, {S::index(1)}), "{}");

  // Only the base's convert fills the base's storage; both are then written.
  auto message = json().deserializeAs<SampleMessage>(R"({"id":2,"title":"base"})");
  auto converted = message->convertTo<SampleNotice>();
  EXPECT_FALSE(converted->hasTitle());
  EXPECT_THROW(converted->getTitle(), QModelAccessException);
  converted->setTitle("mine");
  EXPECT_EQ(json().serialize(*converted), R"({"id":2,"title":"base","title":"mine"})");
  // Converting between equal classes copies both storages, so the doubled key survives.
  EXPECT_EQ(json().serialize(*converted->convertTo<SampleNotice>()), json().serialize(*converted));
}

// Each kind has its own answer for absence: 0 for a number, nullopt for a text, nullptr for a
// list. Ratio has no such option and raises.
TEST(GeneratedNothrow, GettersAnswerWhatIsStored) {
  SampleMessage message;
  EXPECT_EQ(message.getSex(), 0);
  EXPECT_FALSE(message.hasSex());
  EXPECT_EQ(message.getVersion(), std::nullopt);
  message.setVersion("2.1");
  EXPECT_EQ(message.getVersion(), "2.1");
  EXPECT_THROW(message.getRatio(), QModelAccessException);
  EXPECT_EQ(SampleLoose().getPaths(), nullptr);
}

TEST(GeneratedFloatingFields, ReadAndWrite) {
  auto message = json().deserializeAs<SampleMessage>(R"({"ratio":1,"score":0.1})");
  EXPECT_EQ(message->getRatio(), 1.0f);
  EXPECT_EQ(message->getScore(), 0.1);
  EXPECT_EQ(json().serialize(*message), R"({"ratio":1.000000,"score":0.100000})");
  // An integer beyond 32 bits raises here even though a double could hold it exactly.
  EXPECT_THROW(json().deserializeAs<SampleMessage>(R"({"score":5000000000})"), QBaseValueCastException);
}

TEST(GeneratedNesting, ClassesOfAnotherTable) {
  auto loose =
      json().deserializeAs<SampleLoose>(R"({"path":{"num":1,"id":3},"odd_key":5,"paths":[{"num":2}]})");
  EXPECT_EQ(loose->getPath()->getNum(), 1);
  // The accessor's name differs from the key "odd_key", which JSON keeps using.
  EXPECT_EQ(loose->getRenamed(), 5);
  EXPECT_EQ(loose->getPaths()->item(0)->getNum(), 2);

  using S = QFieldSelectionItem;
  // The inner selection applies to the nested record, so its id is left out.
  const QFieldSelection selection = {S::key("path", {S::key("num")}), S::index(1)};
  EXPECT_EQ(json().serialize(*loose, selection), R"({"path":{"num":1},"odd_key":5})");

  // A generic object given to a model field becomes the field's class.
  auto generic = json().deserialize(R"({"num":9,"extra":1})");
  EXPECT_TRUE(loose->onAssignField(0, QFieldGetter::createWithMark(0, generic)));
  EXPECT_EQ(loose->getPath()->getNum(), 9);
  // The undeclared "extra" moves along into the converted record.
  EXPECT_EQ(loose->getPath()->getGettersSize(), 1u);
}

}  // namespace sample_records_test
