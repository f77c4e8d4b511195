/*
 * Packing a float or double fills both floating fields, so a later typed read just checks the kind
 * and returns its field without converting. A refused read throws an exception that carries both
 * kind tags. Its message is built from the value's own text and the two kind names.
 */
#include "framework/base/QBaseValue.h"

#include "framework/base/QNumberText.h"

QBaseValue QBaseValue::packFloat(float v) {
  QBaseValue b;
  b.mType = kFloat;
  b.mFloatValue = v;
  b.mDoubleValue = static_cast<double>(v);
  return b;
}

QBaseValue QBaseValue::packDouble(double v) {
  QBaseValue b;
  b.mType = kDouble;
  // Narrowing can round, so getFloat may differ from getDouble on the same value.
  b.mFloatValue = static_cast<float>(v);
  b.mDoubleValue = v;
  return b;
}

const char* QBaseValue::getStringWithType(std::uint64_t type) {
  switch (type) {
    case kInt:
      return "int";
    case kLong:
      return "long";
    case kFloat:
      return "float";
    case kDouble:
      return "double";
    default:
      return "boolean";
  }
}

float QBaseValue::getFloat() const {
  // A packed long is refused: packLong leaves both floating fields at zero.
  if (!isFloat()) throw castExceptionWithToType(kFloat);
  return mFloatValue;
}

double QBaseValue::getDouble() const {
  if (!isDouble()) throw castExceptionWithToType(kDouble);
  return mDoubleValue;
}

void QBaseValue::raiseCast(std::uint64_t toType) const { throw castExceptionWithToType(toType); }

QBaseValueCastException QBaseValue::castExceptionWithToType(std::uint64_t toType) const {
  // For example, packLong(5).getFloat() throws with the text "5无法从当前类型long转换为float".
  std::string msg = description();
  msg += "无法从当前类型";
  msg += getStringWithType(mType);
  msg += "转换为";
  msg += getStringWithType(toType);
  return QBaseValueCastException(std::move(msg), mType, toType);
}

std::string QBaseValue::description() const {
  switch (mType) {
    case kInt:
      return qnum::formatInt(mIntValue);
    case kLong:
      return qnum::formatInt(mLongValue);
    case kFloat:
      return qnum::formatFixed6(static_cast<double>(mFloatValue));
    case kDouble:
      return qnum::formatFixed6(mDoubleValue);
    default:
      return mBooleanValue ? "true" : "false";
  }
}
