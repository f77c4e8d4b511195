/*
 * Flattens a model's selected fields into the ordered argument list of a statement. walk sets a
 * mark and calls obtainField, and the model answers through one of the setters, which appends the
 * value. A nested model leads back into walk through setModelValue. The steps share mArgs, the
 * nested selection of the current field and the mAnswered flag, which shows whether the model
 * replied.
 */
#include "framework/db/QDBModelSetter.h"

namespace {

// Counts the argument places a selection takes, nested ones included: 1, 2 {5, 6} takes three.
std::size_t leafCount(const QFieldSelection& fields) {
  std::size_t count = 0;
  for (const QFieldSelectionItem& item : fields) count += item.hasNested ? leafCount(item.nested) : 1;
  return count;
}

}  // namespace

QDBArgs QDBModelSetter::fill(const AQBaseModel& model, const QFieldSelection& fields, const QDBArgs& args) {
  walk(model, fields);
  mArgs.insert(mArgs.end(), args.begin(), args.end());
  // mArgs is a member, so a plain return would copy it.
  return std::move(mArgs);
}

void QDBModelSetter::walk(const AQBaseModel& model, const QFieldSelection& fields) {
  for (const QFieldSelectionItem& item : fields) {
    // Must be in place before obtainField, because setModelValue reads it during that call. It is
    // null for a field without a nested selection.
    mChildModelFields = item.hasNested ? &item.nested : nullptr;
    // Cleared for each field, or the answer to the one before would hide a missing field.
    mAnswered = false;
    // An index mark must lie within the members: with three of them, 0 to 2 are asked for and 3
    // goes straight to the exception below. Other marks are left to the model to recognise.
    if (!item.isIndexMark || (item.mark >= 0 && item.mark < model.getMemberCount())) {
      setMark(item.isIndexMark, item.mark, nullptr);
      model.obtainField(*this);
    }
    if (!mAnswered) {
      // The model does not declare the field: binding nothing would move
      // every later argument onto the wrong parameter.
      throw QDBException("the model has no field " + std::to_string(item.mark) + " to bind");
    }
    mChildModelFields = nullptr;
  }
}

void QDBModelSetter::append(QDBArg arg) {
  mAnswered = true;
  mArgs.push_back(std::move(arg));
}

// An absent value still appends an empty argument, so the ones after it keep their parameters. The
// name is ignored here and in the other named setters, as arguments go by position.
void QDBModelSetter::setIntValue(bool has, std::string_view, std::int64_t value) {
  has ? append(QBaseValue::packInt(value)) : append(std::monostate{});
}
void QDBModelSetter::setLongValue(bool has, std::string_view, std::int64_t value) {
  has ? append(QBaseValue::packLong(value)) : append(std::monostate{});
}
void QDBModelSetter::setFloatValue(bool has, std::string_view, float value) {
  has ? append(QBaseValue::packFloat(value)) : append(std::monostate{});
}
void QDBModelSetter::setDoubleValue(bool has, std::string_view, double value) {
  has ? append(QBaseValue::packDouble(value)) : append(std::monostate{});
}
// Booleans are bound as the integers 1 and 0, which QDBModelGetter reads back as non-zero or zero.
void QDBModelSetter::setBooleanValue(bool has, std::string_view, bool value) {
  has ? append(QBaseValue::packInt(value ? 1 : 0)) : append(std::monostate{});
}
void QDBModelSetter::setBaseValue(std::string_view, const QBaseValue& value) { setBaseValue(value); }
void QDBModelSetter::setStringValue(std::string_view, const std::string* value) { setStringValue(value); }
void QDBModelSetter::setModelValue(std::string_view, const QModelPtr& value) { setModelValue(value); }
void QDBModelSetter::setObjectValue(std::string_view, const QObjectValue& value) { setObjectValue(value); }

void QDBModelSetter::setIntValue(std::int64_t value) { append(QBaseValue::packInt(value)); }
void QDBModelSetter::setLongValue(std::int64_t value) { append(QBaseValue::packLong(value)); }
void QDBModelSetter::setFloatValue(float value) { append(QBaseValue::packFloat(value)); }
void QDBModelSetter::setDoubleValue(double value) { append(QBaseValue::packDouble(value)); }
void QDBModelSetter::setBooleanValue(bool value) { append(QBaseValue::packInt(value ? 1 : 0)); }
void QDBModelSetter::setBaseValue(const QBaseValue& value) { append(value); }

void QDBModelSetter::setStringValue(const std::string* value) {
  // Only a null pointer gives an empty argument; an empty string is bound as text.
  value ? append(*value) : append(std::monostate{});
}

void QDBModelSetter::setModelValue(const QModelPtr& value) {
  mAnswered = true;
  // Taken into a local first, since the nested walk overwrites the member for its own fields.
  const QFieldSelection* fields = mChildModelFields;
  mChildModelFields = nullptr;
  if (!fields) throw QDBException("a model field needs a nested selection to bind");
  // For a null model with the selection {5, 6}, two empty arguments are added.
  if (!value) {
    // A missing nested model still takes the places of its selected fields.
    mArgs.insert(mArgs.end(), leafCount(*fields), QDBArg{});
    return;
  }
  // The nested walk reuses this setter's identifier; the caller's loop has
  // already read its own position.
  walk(*value, *fields);
  mAnswered = true;
}

void QDBModelSetter::setObjectValue(const QObjectValue& value) {
  // A model inside the variant needs the nested walk; other values are single arguments and are
  // appended directly.
  if (const auto* model = std::get_if<QModelPtr>(&value)) {
    setModelValue(*model);
  } else {
    append(value);
  }
}
