#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "framework/model/AQBaseModel.h"

// The text a writer builds, copied out once at its exact size when the
// writer is done. Its room is kept per thread from one writer to the next
// (up to kKeptRoom), so writing a text allocates only the text it returns;
// a writer made while another is at work on the same thread gets room of
// its own. Beyond the kept room it grows in place where the allocator can
// (realloc), not by copying at every doubling.
class QTextBuilder {
 public:
  static constexpr std::size_t kKeptRoom = std::size_t{1} << 20;

  QTextBuilder();
  QTextBuilder(const QTextBuilder&) = delete;
  QTextBuilder& operator=(const QTextBuilder&) = delete;
  ~QTextBuilder();

  std::size_t size() const { return mSize; }
  std::string_view view() const { return {mData, mSize}; }
  std::string toString() const { return std::string(mData, mSize); }

  // Room for `n` more bytes at the end; the caller writes them and then
  // calls commit with the number it wrote.
  char* room(std::size_t n) {
    if (mCapacity - mSize < n) grow(n);
    return mData + mSize;
  }
  void commit(std::size_t n) { mSize += n; }

  void push_back(char c) {
    if (mSize == mCapacity) grow(1);
    mData[mSize++] = c;
  }
  void append(const char* text, std::size_t n) {
    if (n == 0) return;
    std::memcpy(room(n), text, n);
    mSize += n;
  }
  QTextBuilder& operator+=(std::string_view text) {
    append(text.data(), text.size());
    return *this;
  }

 private:
  void grow(std::size_t more);

  char* mData = nullptr;
  std::size_t mSize = 0;
  std::size_t mCapacity = 0;
};

// Writes models as JSON through their field protocol. A writer serves one
// call: its text only grows.
class AQSerializer : public AQField, public IQFieldSetter {
 public:
  AQSerializer() = default;
  virtual ~AQSerializer() = default;

  std::string_view getBuilder() const { return mBuilder.view(); }

  virtual std::string serialize(const AQBaseModel& model);
  virtual std::string serialize(const AQBaseModel& model, const QFieldSelection& fields);
  // As serialize, for a writer that serves this one call.
  std::string serializeOnce(const AQBaseModel& model);

  void setIntValue(bool has, std::string_view key, std::int64_t value) override;
  void setLongValue(bool has, std::string_view key, std::int64_t value) override;
  void setFloatValue(bool has, std::string_view key, float value) override;
  void setDoubleValue(bool has, std::string_view key, double value) override;
  void setBooleanValue(bool has, std::string_view key, bool value) override;
  void setBaseValue(std::string_view key, const QBaseValue& value) override;
  void setStringValue(std::string_view key, const std::string* value) override;
  void setModelValue(std::string_view key, const QModelPtr& value) override;
  void setObjectValue(std::string_view key, const QObjectValue& value) override;

  void setIntValue(std::int64_t value) override;
  void setLongValue(std::int64_t value) override;
  void setFloatValue(float value) override;
  void setDoubleValue(double value) override;
  void setBooleanValue(bool value) override;
  void setBaseValue(const QBaseValue& value) override;
  void setStringValue(const std::string* value) override;
  void setModelValue(const QModelPtr& value) override;
  void setObjectValue(const QObjectValue& value) override;
  void setNullValue() override;

 protected:
  void putKey(std::string_view key);
  void putString(std::string_view text);
  void putLast();
  void putEnd(const AQBaseModel& model);
  // Writes one nested model, with the waiting selection when there is one.
  void putModel(const AQBaseModel& model);
  // Whether a member's value is replaced by a mask (secrets in descriptions).
  virtual bool masksKey(std::string_view key) const;
  virtual void putPrefix(const AQBaseModel& model);

  QTextBuilder mBuilder;
  char mLast = 0;
  const QFieldSelection* mChildModelFields = nullptr;

 private:
  void walk(const AQBaseModel& model);
  void walk(const AQBaseModel& model, const QFieldSelection& fields);
  void putDoubleText(double value);
  void putMasked();
  bool mMaskNext = false;
};

// The JSON writer.
class QJSONSerializer final : public AQSerializer {};

// The describing writer behind every model's description: each model is
// preceded by its class name and ":", and the values of secret members
// ("password", "master_secret") are masked. Not JSON; never read back.
class QToStringSerializer final : public AQSerializer {
 protected:
  void putPrefix(const AQBaseModel& model) override;
  bool masksKey(std::string_view key) const override;
};
