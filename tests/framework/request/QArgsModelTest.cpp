/*
 * Pins how a positional argument list is written to JSON, read back and queried by index. Lists
 * come either from QArgsBuilder, which appends in call order, or from parsed text. The rule behind
 * most cases is that a null holds its position, so the indices after it do not shift. Reads fall
 * into three outcomes that callers must tell apart: a value, nothing (an empty text, 0 or a null
 * model), or an exception.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "framework/Request/QArgsModel.h"
#include "framework/base/QBaseValue.h"
#include "framework/base/QUtil.h"
#include "framework/model/QJSONDeserializer.h"
#include "tests/support/Json.h"

namespace q_args_model_test {

std::shared_ptr<QArgsModel> read(const std::string& text) { return json().deserializeAs<QArgsModel>(text); }

// Builds a model with one field by hand, without parsing. The hash and the text given to the mark
// both come from the same key, "id"; the model is written as {"id":5} for an id of 5.
std::shared_ptr<QBaseObjectModel> recordWithId(std::int64_t id) {
  auto record = std::make_shared<QBaseObjectModel>();
  record->assignField(QFieldGetter::createWithMark(QStringUtil::getHashCode("id"), std::string("id"),
                                                   QBaseValue::packLong(id)));
  return record;
}

TEST(QArgsModel, WritesEachKindInOrder) {
  struct Case {
    const char* name;
    std::function<void(QArgsBuilder&)> build;
    const char* json;
  };
  // Reals are written with six decimals, so 0.5 becomes 0.500000 and 2.25f becomes 2.250000.
  const Case cases[] = {
      {"empty", [](QArgsBuilder&) {}, "[]"},
      {"mixed", [](QArgsBuilder& b) { b.addLong(9).addString("abc").addInt(1).addModel(recordWithId(5)); },
       R"([9,"abc",1,{"id":5}])"},
      {"reals", [](QArgsBuilder& b) { b.addDouble(0.5).addFloat(2.25f).addBoolean(true).addBoolean(false); },
       "[0.500000,2.250000,true,false]"},
      // A null keeps its place, so the server reads every later argument where it belongs.
      {"null text", [](QArgsBuilder& b) { b.addInt(1).addString(std::nullopt).addInt(2); }, "[1,null,2]"},
      {"null model", [](QArgsBuilder& b) { b.addModel(nullptr).addString("x"); }, R"([null,"x"])"},
  };
  for (const Case& c : cases) {
    QArgsBuilder builder;
    c.build(builder);
    EXPECT_EQ(json().serialize(*builder.getArgsModel()), c.json) << c.name;
  }
}

TEST(QArgsModel, NullArgumentCountsAndReadsAsNothing) {
  QArgsBuilder builder;
  builder.addInt(1).addString(std::nullopt).addInt(2);
  const QArgsModel& args = *builder.getArgsModel();
  EXPECT_EQ(args.getCount(), 3);
  EXPECT_TRUE(args.has(2));
  EXPECT_FALSE(args.getString(1));
  // A null reads as 0 here, so getInt alone cannot tell it from a stored 0.
  EXPECT_EQ(args.getInt(1), 0);
  EXPECT_EQ(args.getModel(1), nullptr);
  EXPECT_EQ(args.getInt(2), 2);
}

TEST(QArgsModel, ReadsReplyElementsAtTheirPositions) {
  // The number 2147483648 is 2^31, one more than a 32-bit int can hold. getLong(6) therefore
  // returns it, while getInt(6) raises instead of cutting it down.
  const auto args = read(R"([1,null,"t",null,{"id":4},[5],2147483648,true,0.5])");
  ASSERT_EQ(args->getCount(), 9);
  EXPECT_EQ(args->getInt(0), 1);
  EXPECT_EQ(args->getInt(1), 0);
  EXPECT_FALSE(args->getString(1));
  EXPECT_EQ(args->getString(2), "t");
  EXPECT_EQ(args->getModel(3), nullptr);
  ASSERT_NE(args->getModel(4), nullptr);
  // An array element is also handed out as a model, so isObject is what separates {"id":4} from
  // [5].
  EXPECT_TRUE(args->getModel(4)->isObject());
  EXPECT_FALSE(args->getModel(5)->isObject());
  EXPECT_EQ(args->getLong(6), 2147483648);
  EXPECT_THROW(args->getInt(6), QBaseValueCastException);
  EXPECT_TRUE(args->getBoolean(7));
  EXPECT_DOUBLE_EQ(args->getDouble(8), 0.5);
  // Numbers are not converted freely: a whole number is refused as a double, and 1 is refused as a
  // boolean.
  EXPECT_THROW(args->getDouble(6), QBaseValueCastException);
  EXPECT_THROW(args->getBoolean(0), QBaseValueCastException);
  // Written again, the nulls are back in their places.
  EXPECT_EQ(json().serialize(*args), R"([1,null,"t",null,{"id":4},[5],2147483648,true,0.500000])");
}

TEST(QArgsModel, TrailingNullsKeepTheirPositionsToo) {
  // No element follows these nulls to reveal a lost position, so the count and the rewritten text
  // have to show it.
  const auto args = read("[1,null,null]");
  ASSERT_EQ(args->getCount(), 3);
  EXPECT_TRUE(args->has(2));
  EXPECT_FALSE(args->getString(2));
  EXPECT_EQ(args->getLong(2), 0);
  EXPECT_EQ(json().serialize(*args), "[1,null,null]");
}

TEST(QArgsModel, ReadsOfAnotherSortGiveNothing) {
  // A mix-up of text, number and model gives nothing and does not raise, unlike a number of the
  // wrong kind. Even the text "5" is not parsed, so getInt(1) is 0.
  const auto args = read(R"([5,"5"])");
  EXPECT_FALSE(args->getString(0));
  EXPECT_EQ(args->getInt(1), 0);
  EXPECT_EQ(args->getLong(0), 5);
  EXPECT_EQ(args->getModel(0), nullptr);
}

TEST(QArgsModel, PositionsPastTheEndRaise) {
  const auto args = read("[1]");
  // Past the end is an error, not a null, so has() is the way to ask first when the length is
  // unknown.
  EXPECT_FALSE(args->has(1));
  EXPECT_THROW(args->getInt(1), std::out_of_range);
  EXPECT_THROW(args->getString(1), std::out_of_range);
  EXPECT_THROW(args->getModel(1), std::out_of_range);
}

TEST(QArgsModel, ConvertsAModelArgumentIntoTheTarget) {
  const auto args = read(R"([{"id":7},3])");
  auto target = std::make_shared<QBaseObjectModel>();
  // The caller's own object is filled and returned, not a new one.
  EXPECT_EQ(args->getModel(0, target), target);
  EXPECT_EQ(json().serialize(*target), R"({"id":7})");

  auto untouched = std::make_shared<QBaseObjectModel>();
  // The element is the number 3, so null comes back and the target keeps its zero fields.
  EXPECT_EQ(args->getModel(1, untouched), nullptr);
  EXPECT_EQ(untouched->getCount(), 0);
}

TEST(QArgsBuilder, AppendsToTheListItWasGiven) {
  auto list = QArgsModel::create();
  list->addInt(1);
  // The builder works on the list itself and not on a copy, so its two additions join the 1
  // already there and the caller's pointer sees three elements.
  QArgsBuilder builder(list);
  builder.addString("a").addBoolean(true);
  EXPECT_EQ(builder.getArgsModel(), list);
  EXPECT_EQ(list->getCount(), 3);
}

}  // namespace q_args_model_test
