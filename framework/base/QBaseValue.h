#pragma once

#include <cstdint>
#include <string>

#include "framework/base/QException.h"

// Raised by an impossible typed read of a QBaseValue; keeps the kind tags of
// the value (from) and of the requested read (to).
class QBaseValueCastException : public QException {
 public:
  QBaseValueCastException(std::string msg, std::uint64_t fromType, std::uint64_t toType)
      : QException("QBaseValueCastException.h", std::move(msg)), mFromType(fromType), mToType(toType) {}

  std::uint64_t getFromType() const { return mFromType; }
  std::uint64_t getToType() const { return mToType; }

 private:
  std::uint64_t mFromType;
  std::uint64_t mToType;
};

// One boxed scalar. Typed reads succeed only along fixed widenings: an int
// reads as anything numeric, a long only as a long, float and double as
// either of the two, a boolean only as a boolean.
class QBaseValue {
 public:
  enum Type : std::uint64_t { kInt = 0, kLong = 1, kFloat = 2, kDouble = 3, kBoolean = 4 };

  QBaseValue() = default;

  static QBaseValue packInt(std::int64_t v);
  static QBaseValue packLong(std::int64_t v);
  static QBaseValue packFloat(float v);
  static QBaseValue packDouble(double v);
  static QBaseValue packBoolean(bool v);

  // The text name of a kind tag; every tag above 3 is "boolean".
  static const char* getStringWithType(std::uint64_t type);

  std::uint64_t getType() const { return mType; }
  bool isInt() const { return mType == kInt; }
  bool isLong() const { return mType == kInt || mType == kLong; }
  bool isFloat() const { return mType == kInt || mType == kFloat || mType == kDouble; }
  bool isDouble() const { return isFloat(); }
  bool isBoolean() const { return mType == kBoolean; }

  std::int64_t getInt() const {
    if (!isInt()) raiseCast(kInt);
    return mIntValue;
  }
  std::int64_t getLong() const {
    if (!isLong()) raiseCast(kLong);
    return mLongValue;
  }
  float getFloat() const;
  double getDouble() const;
  bool getBoolean() const {
    if (!isBoolean()) raiseCast(kBoolean);
    return mBooleanValue;
  }

  // Makes (does not raise) the exception of a read of the given kind.
  QBaseValueCastException castExceptionWithToType(std::uint64_t toType) const;

  // "%ld", "%lld", "%f", "%lf" or "true"/"false" by kind.
  std::string description() const;

  friend bool operator==(const QBaseValue&, const QBaseValue&) = default;

 private:
  // Out of line: the typed reads inline only their check.
  [[noreturn]] void raiseCast(std::uint64_t toType) const;

  std::uint64_t mType = kInt;
  std::int64_t mIntValue = 0;
  std::int64_t mLongValue = 0;
  float mFloatValue = 0;
  double mDoubleValue = 0;
  bool mBooleanValue = false;
};

// Inline: the reader packs every number it reads.
inline QBaseValue QBaseValue::packInt(std::int64_t v) {
  QBaseValue b;
  b.mType = kInt;
  b.mIntValue = v;
  b.mLongValue = v;
  b.mFloatValue = static_cast<float>(v);
  b.mDoubleValue = static_cast<double>(v);
  return b;
}

inline QBaseValue QBaseValue::packLong(std::int64_t v) {
  QBaseValue b;
  b.mType = kLong;
  b.mLongValue = v;
  return b;
}

inline QBaseValue QBaseValue::packBoolean(bool v) {
  QBaseValue b;
  b.mType = kBoolean;
  b.mBooleanValue = v;
  return b;
}
