/*
 * Checks the two lookup containers, QParams and QListMap. QParams is read with key objects that
 * carry their own default, while QListMap is read by string key or by position and keeps its keys
 * in insertion order.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/base/QBaseValue.h"
#include "framework/base/QListMap.h"
#include "framework/base/QParams.h"

namespace {

TEST(QParams, FallsBackToTheKeyDefaultAndFindsOnlyTheVeryKey) {
  // Two keys with equal defaults: a value set under one must not be found under the other, so keys
  // are told apart by identity and not by content.
  const QParamKey timeout(std::any(30));
  const QParamKey sameDefault(std::any(30));
  const QParamKey noDefault;

  QParams params;
  EXPECT_EQ(std::any_cast<int>(params.get(timeout)), 30);
  // With neither a stored value nor a default, the result is an empty std::any, not an exception.
  EXPECT_FALSE(params.get(noDefault).has_value());

  params.set(timeout, std::any(5)).set(noDefault, std::any(std::string("x")));
  EXPECT_EQ(std::any_cast<int>(params.get(timeout)), 5);
  EXPECT_EQ(std::any_cast<int>(params.get(sameDefault)), 30) << "an equal default makes another key";
  EXPECT_EQ(std::any_cast<std::string>(params.get(noDefault)), "x");
  EXPECT_NE(params.getAs<int>(timeout), nullptr);
  EXPECT_EQ(params.getAs<std::string>(timeout), nullptr) << "a value of another type is no match";
}

using ValueMap = QListMap<std::shared_ptr<QBaseValue>>;

std::shared_ptr<QBaseValue> boxed(std::int64_t v) {
  return std::make_shared<QBaseValue>(QBaseValue::packInt(v));
}

TEST(QListMap, KeepsFirstInsertionOrderAndTheLastValue) {
  ValueMap map;
  map.putKey("b", boxed(1));
  map.putKey("a", boxed(2));
  // Putting an existing key replaces its value but keeps its place, so "b" stays at index 0 and
  // now holds 3.
  map.putKey("b", boxed(3));

  ASSERT_EQ(map.getKeys(), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(map.count(), 2u);
  EXPECT_EQ(map.getWithKey("b")->getInt(), 3);
  EXPECT_EQ(map.getWithIndex(0)->getInt(), 3);
  EXPECT_EQ(map.getKeyWithIndex(1), "a");
  EXPECT_EQ(map.getKeyValues().size(), 2u);
  EXPECT_EQ(map.description(), "{b = 3; a = 2; }");
}

TEST(QListMap, NullValueRemovesAndRemovedKeysComeBackAtTheEnd) {
  ValueMap map;
  map.putKey("b", boxed(1));
  map.putKey("a", boxed(2));
  // A null value acts as a removal, and for an absent key it adds nothing.
  map.putKey("a", nullptr);
  EXPECT_EQ(map.count(), 1u);
  EXPECT_FALSE(map.hasKey("a"));
  EXPECT_EQ(map.getWithKey("a"), nullptr);

  map.putKey("never", nullptr);
  EXPECT_FALSE(map.hasKey("never"));
  map.removeWithKey("missing");
  EXPECT_EQ(map.count(), 1u);

  map.putKey("a", boxed(4));
  // Removing "b" gives up its first place, so putting it again lands it after "a".
  map.removeWithKey("b");
  map.putKey("b", boxed(5));
  EXPECT_EQ(map.getKeys(), (std::vector<std::string>{"a", "b"}));

  map.clear();
  EXPECT_EQ(map.count(), 0u);
  EXPECT_TRUE(map.getKeyValues().empty());
  EXPECT_EQ(map.getWithKey("a"), nullptr);
}

}  // namespace
