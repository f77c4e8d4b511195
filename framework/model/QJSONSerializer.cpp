/*
 * Turns a model into JSON text by callback: walk sets a mark on the writer and calls obtainField,
 * and the model answers through one of the set...Value sinks, which append to mBuilder. Separators
 * are written late: mLast holds the character owed before the next value, an opening bracket at
 * first and a comma after a value, so a skipped field leaves no stray comma. A nested model
 * re-enters walk through putModel and uses the same mBuilder and mLast. The buffer under mBuilder
 * passes from writer to writer on a thread. QToStringSerializer changes the output only through
 * putPrefix and masksKey.
 */
#include "framework/model/QJSONSerializer.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "framework/base/QNumberText.h"
#include "framework/model/AQListModel.h"

namespace {
constexpr char kHex[] = "0123456789abcdef";
constexpr std::string_view kMasked = "\"******\"";

// The slash is escaped too, so a/b is written as a\/b, which JSON allows. findEscaped repeats this
// test in word form, so a byte added here must be added there as well.
bool needsEscape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\' || c == '/'; }

// The position of the first byte at or after `pos` that is written escaped,
// or the end. Plain bytes (every non-ASCII byte among them) are passed over
// eight at a time.
std::size_t findEscaped(std::string_view s, std::size_t pos) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHighs = 0x8080808080808080ull;
  // The first byte in memory is the lowest byte of the word only on a little-endian machine;
  // elsewhere the byte loop below does all the work.
  if constexpr (std::endian::native == std::endian::little) {
    while (s.size() - pos >= 8) {
      std::uint64_t word;
      std::memcpy(&word, s.data() + pos, 8);
      const std::uint64_t quote = word ^ (kOnes * '"');
      const std::uint64_t backslash = word ^ (kOnes * '\\');
      const std::uint64_t slash = word ^ (kOnes * '/');
      // Zero bytes of the three, and bytes below 0x20; the lowest flagged
      // byte is exact.
      const std::uint64_t hits = (((quote - kOnes) & ~quote) | ((backslash - kOnes) & ~backslash) |
                                  ((slash - kOnes) & ~slash) | ((word - kOnes * 0x20) & ~word)) &
                                 kHighs;
      // A flag is the top bit of its byte: a quote at offset 2 sets bit 23, and 23 >> 3 gives 2.
      if (hits != 0) return pos + static_cast<std::size_t>(std::countr_zero(hits) >> 3);
      pos += 8;
    }
  }
  while (pos < s.size() && !needsEscape(static_cast<unsigned char>(s[pos]))) ++pos;
  return pos;
}
void appendInt(QTextBuilder& out, std::int64_t v) {
  // The longest value, -9223372036854775808, takes 20 characters, so to_chars cannot run out of
  // room.
  char* at = out.room(20);
  out.commit(static_cast<std::size_t>(std::to_chars(at, at + 20, v).ptr - at));
}
}  // namespace

namespace {
// The room the last writer on this thread left behind.
struct KeptRoom {
  char* data = nullptr;
  std::size_t capacity = 0;
  ~KeptRoom() { std::free(data); }
};
thread_local KeptRoom tKeptRoom;
}  // namespace

QTextBuilder::QTextBuilder() {
  KeptRoom& kept = tKeptRoom;
  mData = kept.data;
  mCapacity = kept.capacity;
  // Without this, two live builders on one thread would write into the same block and free it
  // twice.
  kept.data = nullptr;
  kept.capacity = 0;
}

QTextBuilder::~QTextBuilder() {
  KeptRoom& kept = tKeptRoom;
  // Only a larger block replaces the kept one, so after nested writers the biggest within the
  // limit survives. The swap leaves the smaller block, or null, in mData for the free below.
  if (mCapacity <= kKeptRoom && mCapacity > kept.capacity) {
    std::swap(mData, kept.data);
    kept.capacity = mCapacity;
  }
  std::free(mData);
}

// Doubling may not suffice for a big request: with 250 of 256 bytes used and 330 more wanted, 512
// leaves 262, so the capacity becomes exactly 580.
void QTextBuilder::grow(std::size_t more) {
  std::size_t capacity = mCapacity < 256 ? 256 : mCapacity * 2;
  if (capacity - mSize < more) capacity = mSize + more;
  auto* data = static_cast<char*>(std::realloc(mData, capacity));
  // A failed realloc leaves the old block valid, and mData still points to it, so the destructor
  // can free it later.
  if (data == nullptr) throw std::bad_alloc();
  mData = data;
  mCapacity = capacity;
}

std::string AQSerializer::serialize(const AQBaseModel& model) {
  walk(model);
  return mBuilder.toString();
}

std::string AQSerializer::serializeOnce(const AQBaseModel& model) {
  walk(model);
  return mBuilder.toString();
}

std::string AQSerializer::serialize(const AQBaseModel& model, const QFieldSelection& fields) {
  walk(model, fields);
  return mBuilder.toString();
}

void AQSerializer::walk(const AQBaseModel& model) {
  putPrefix(model);
  // The bracket is only noted here; the first value's putLast writes it, or putEnd when no value
  // came.
  mLast = model.isObject() ? '{' : '[';
  const std::int64_t count = model.getCount();
  for (std::int64_t i = 0; i < count; ++i) {
    setMark(true, i, nullptr);
    model.obtainField(*this);
  }
  putEnd(model);
}

void AQSerializer::walk(const AQBaseModel& model, const QFieldSelection& fields) {
  putPrefix(model);
  mLast = model.isObject() ? '{' : '[';
  for (const QFieldSelectionItem& item : fields) {
    // Kept fields are never selected: an index names a declared field only.
    if (item.isIndexMark && (item.mark < 0 || item.mark >= model.getMemberCount())) continue;
    // A nested selection applies to its own field's model and to nothing else.
    mChildModelFields = item.hasNested ? &item.nested : nullptr;
    setMark(item.isIndexMark, item.mark, nullptr);
    model.obtainField(*this);
    mChildModelFields = nullptr;
  }
  putEnd(model);
}

void AQSerializer::putPrefix(const AQBaseModel&) {}

bool AQSerializer::masksKey(std::string_view) const { return false; }

void AQSerializer::putLast() {
  if (mLast != 0) mBuilder.push_back(mLast);
}

void AQSerializer::putKey(std::string_view key) {
  putLast();
  putString(key);
  mBuilder.push_back(':');
  mMaskNext = masksKey(key);
}

// Copies the text in runs between escaped bytes. For a/b the scan stops at 1, the run a and the
// pair \/ are written, runStart becomes 2, the next scan reaches the end at 3, and the append
// after the loop adds b.
void AQSerializer::putString(std::string_view text) {
  mBuilder.push_back('"');
  std::size_t runStart = 0;
  for (std::size_t i = findEscaped(text, 0); i < text.size(); i = findEscaped(text, runStart)) {
    const auto c = static_cast<unsigned char>(text[i]);
    mBuilder.append(text.data() + runStart, i - runStart);
    runStart = i + 1;
    switch (c) {
      case '"':
      case '\\':
      case '/':
        mBuilder.push_back('\\');
        mBuilder.push_back(static_cast<char>(c));
        break;
      case 8:
        mBuilder += "\\b";
        break;
      case 9:
        mBuilder += "\\t";
        break;
      case 10:
        mBuilder += "\\n";
        break;
      case 12:
        mBuilder += "\\f";
        break;
      case 13:
        mBuilder += "\\r";
        break;
      default:
        // Other control characters are not allowed raw in JSON strings.
        mBuilder += "\\u00";
        mBuilder.push_back(kHex[c >> 4]);
        mBuilder.push_back(kHex[c & 0xF]);
        break;
    }
  }
  mBuilder.append(text.data() + runStart, text.size() - runStart);
  mBuilder.push_back('"');
}

// An opening bracket still in mLast means no value was written, so it goes out now and gives {} or
// []. A comma left in mLast is dropped, which is why no trailing comma appears before the closing
// bracket.
void AQSerializer::putEnd(const AQBaseModel& model) {
  if (mLast == '{' || mLast == '[') mBuilder.push_back(mLast);
  mBuilder.push_back(model.isObject() ? '}' : ']');
}

void AQSerializer::putModel(const AQBaseModel& model) {
  const QFieldSelection* fields = mChildModelFields;
  // Taken and cleared before descending, so the selection covers this model alone and not the
  // models inside it, which get theirs from the nested items.
  mChildModelFields = nullptr;
  if (!fields) {
    walk(model);
    return;
  }
  const auto* list = dynamic_cast<const AQListModel*>(&model);
  if (!list) {
    walk(model, *fields);
    return;
  }
  // A selection given for a list field applies to each of its items.
  putPrefix(model);
  mLast = '[';
  for (const QModelPtr& item : *list) {
    putLast();
    walk(*item, *fields);
    // The walk of the item leaves its own last state in mLast, so the comma owed between items is
    // set again here.
    mLast = ',';
  }
  putEnd(model);
}

void AQSerializer::putDoubleText(double value) {
  if (!std::isfinite(value)) {
    mBuilder += "null";
    return;
  }
  // At most 309 integer digits, the point, six decimals and the sign.
  char* at = mBuilder.room(330);
  // Six decimals and no exponent: 1.5 becomes 1.500000 and 0.0000001 becomes 0.000000.
  mBuilder.commit(static_cast<std::size_t>(std::to_chars(at, at + 330, value, std::chars_format::fixed, 6).ptr - at));
}

void AQSerializer::putMasked() {
  mBuilder += kMasked;
  mMaskNext = false;
  mLast = ',';
}

// ---- keyed sinks ----

void AQSerializer::setIntValue(bool has, std::string_view key, std::int64_t value) {
  // An unset member is left out whole, before putKey, so neither its key nor a comma appears.
  if (!has) return;
  putKey(key);
  if (mMaskNext) return putMasked();
  appendInt(mBuilder, value);
  mLast = ',';
}

void AQSerializer::setLongValue(bool has, std::string_view key, std::int64_t value) {
  setIntValue(has, key, value);
}

void AQSerializer::setFloatValue(bool has, std::string_view key, float value) {
  setDoubleValue(has, key, static_cast<double>(value));
}

void AQSerializer::setDoubleValue(bool has, std::string_view key, double value) {
  if (!has) return;
  putKey(key);
  if (mMaskNext) return putMasked();
  putDoubleText(value);
  mLast = ',';
}

void AQSerializer::setBooleanValue(bool has, std::string_view key, bool value) {
  if (!has) return;
  putKey(key);
  if (mMaskNext) return putMasked();
  mBuilder += value ? "true" : "false";
  mLast = ',';
}

void AQSerializer::setBaseValue(std::string_view key, const QBaseValue& value) {
  switch (value.getType()) {
    case QBaseValue::kInt:
      return setIntValue(true, key, value.getInt());
    case QBaseValue::kLong:
      return setLongValue(true, key, value.getLong());
    case QBaseValue::kFloat:
      return setFloatValue(true, key, value.getFloat());
    case QBaseValue::kDouble:
      return setDoubleValue(true, key, value.getDouble());
    default:
      return setBooleanValue(true, key, value.getBoolean());
  }
}

void AQSerializer::setStringValue(std::string_view key, const std::string* value) {
  if (!value) return;
  putKey(key);
  if (mMaskNext) return putMasked();
  putString(*value);
  mLast = ',';
}

void AQSerializer::setModelValue(std::string_view key, const QModelPtr& value) {
  if (!value) return;
  putKey(key);
  if (mMaskNext) return putMasked();
  putModel(*value);
  mLast = ',';
}

void AQSerializer::setObjectValue(std::string_view key, const QObjectValue& value) {
  if (const auto* base = std::get_if<QBaseValue>(&value)) {
    setBaseValue(key, *base);
  } else if (const auto* text = std::get_if<std::string>(&value)) {
    setStringValue(key, text);
  } else if (const auto* model = std::get_if<QModelPtr>(&value)) {
    setModelValue(key, *model);
  }
}

// ---- unkeyed sinks ----

void AQSerializer::setIntValue(std::int64_t value) {
  putLast();
  appendInt(mBuilder, value);
  mLast = ',';
}

void AQSerializer::setLongValue(std::int64_t value) { setIntValue(value); }

void AQSerializer::setFloatValue(float value) { setDoubleValue(static_cast<double>(value)); }

void AQSerializer::setDoubleValue(double value) {
  putLast();
  putDoubleText(value);
  mLast = ',';
}

void AQSerializer::setBooleanValue(bool value) {
  putLast();
  mBuilder += value ? "true" : "false";
  mLast = ',';
}

void AQSerializer::setBaseValue(const QBaseValue& value) {
  switch (value.getType()) {
    case QBaseValue::kInt:
      return setIntValue(value.getInt());
    case QBaseValue::kLong:
      return setLongValue(value.getLong());
    case QBaseValue::kFloat:
      return setFloatValue(value.getFloat());
    case QBaseValue::kDouble:
      return setDoubleValue(value.getDouble());
    default:
      return setBooleanValue(value.getBoolean());
  }
}

void AQSerializer::setStringValue(const std::string* value) {
  // A null item adds no element, so later items move up one place; an explicit null goes through
  // setNullValue.
  if (!value) return;
  putLast();
  putString(*value);
  mLast = ',';
}

void AQSerializer::setModelValue(const QModelPtr& value) {
  if (!value) return;
  putLast();
  putModel(*value);
  mLast = ',';
}

void AQSerializer::setObjectValue(const QObjectValue& value) {
  if (const auto* base = std::get_if<QBaseValue>(&value)) {
    setBaseValue(*base);
  } else if (const auto* text = std::get_if<std::string>(&value)) {
    setStringValue(text);
  } else if (const auto* model = std::get_if<QModelPtr>(&value)) {
    setModelValue(*model);
  }
}

void AQSerializer::setNullValue() {
  putLast();
  mBuilder += "null";
  mLast = ',';
}

// ---- the describing writer ----

void QToStringSerializer::putPrefix(const AQBaseModel& model) {
  // Runs after the parent's key and separator and before the bracket, giving texts such as
  // "child":QObjectModel:{"a":1}.
  mBuilder += model.className();
  mBuilder.push_back(':');
}

// Secrets never appear in descriptions (and so in exception reasons or logs).
bool QToStringSerializer::masksKey(std::string_view key) const {
  return key == "password" || key == "master_secret";
}
