/*
 * Keeps named settings in memory and in a property list file under the documents folder. The
 * constructor loads the file once through readTable, and the gets then work on that table alone.
 * Changes go through a QPropertyListEditor, which edits a copy of the table and touches neither
 * the file nor the list until commit. The list and its editors hold the same table by shared
 * pointer; commit writes the file first and then overwrites that table, so the list sees the new
 * values without reading the file again.
 */
#include "framework/prefs/QPropertyList.h"


#include <plist/plist.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "framework/base/QLog.h"
#include "framework/base/QUtil.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/BinaryPlistCheck.h"

namespace {

// Owns one plist node tree.
struct PlistTree {
  plist_t node = nullptr;
  ~PlistTree() {
    if (node) plist_free(node);
  }
};

// Failure gives an empty table rather than an error: a missing, empty or oversized file, a binary
// one that fails the check, or a root that is not a dictionary.
QPropertyTable readTable(const std::string& path) {
  QPropertyTable table;
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty() || bytes.size() > UINT32_MAX) return table;
  // Written as XML, but a binary one is read too, once it passed the check.
  const auto size = static_cast<std::uint32_t>(bytes.size());
  if (plist_is_binary(bytes.data(), size) && fnd::binaryPlistProblem(bytes)) return table;
  PlistTree root;
  plist_from_memory(bytes.data(), size, &root.node);
  if (!root.node || plist_get_node_type(root.node) != PLIST_DICT) return table;

  plist_dict_iter iter = nullptr;
  plist_dict_new_iter(root.node, &iter);
  for (;;) {
    char* key = nullptr;
    plist_t value = nullptr;
    plist_dict_next_item(root.node, iter, &key, &value);
    // libplist marks the end with a null value. The key is a fresh allocation on each pass and
    // must be freed, while value belongs to root and must not be.
    if (!value) {
      std::free(key);
      break;
    }
    switch (plist_get_node_type(value)) {
      case PLIST_UINT: {
        std::uint64_t v = 0;
        plist_get_uint_val(value, &v);
        // makeNode stores a negative number as its unsigned bit pattern, and this cast undoes it:
        // -1 is held as 18446744073709551615 and comes back as -1.
        table[key] = static_cast<std::int64_t>(v);
        break;
      }
      case PLIST_REAL: {
        double v = 0;
        plist_get_real_val(value, &v);
        table[key] = v;
        break;
      }
      case PLIST_BOOLEAN: {
        std::uint8_t v = 0;
        plist_get_bool_val(value, &v);
        table[key] = v != 0;
        break;
      }
      case PLIST_STRING: {
        // Not libplist's copying getter: it aborts on a text holding U+0000
        // (an XML file may carry one raw). Such a value is left out.
        std::uint64_t length = 0;
        const char* v = plist_get_string_ptr(value, &length);
        // The two lengths differ when a zero byte sits inside: for ab, zero, c the scan gives 2
        // and libplist 4.
        if (v && std::char_traits<char>::length(v) == length) table[key] = std::string(v, length);
        break;
      }
      default:
        break;  // no setting kind: dates, data, arrays and dictionaries are not read
    }
    std::free(key);
  }
  std::free(iter);
  return table;
}

plist_t makeNode(const QPropertyValue& value) {
  return std::visit(
      [](const auto& v) -> plist_t {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::int64_t>) {
          return plist_new_uint(static_cast<std::uint64_t>(v));
        } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
          // A float is widened here, so after a reload the same key holds a double; getFloat
          // converts it back.
          return plist_new_real(static_cast<double>(v));
        } else if constexpr (std::is_same_v<T, bool>) {
          return plist_new_bool(v ? 1 : 0);
        } else {
          return plist_new_string(v.c_str());
        }
      },
      value);
}

bool writeTable(const std::string& path, const QPropertyTable& table) {
  PlistTree root{plist_new_dict()};
  // The dictionary takes ownership of each new node, so freeing root frees them all.
  for (const auto& [key, value] : table) plist_dict_set_item(root.node, key.c_str(), makeNode(value));
  char* xml = nullptr;
  std::uint32_t length = 0;
  plist_to_xml(root.node, &xml, &length);
  if (!xml) return false;
  const std::string text(xml, length);
  plist_to_xml_free(xml);

  // Replaced whole or not at all.
  if (fnd::writeFileAtomically(path, text)) return true;
  qlog::write("QPropertyList: cannot write " + path);
  return false;
}

template <class N>
N numberOf(const QPropertyValue& value, N defaultValue) {
  return std::visit(
      [&](const auto& v) -> N {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::string>) {
          return defaultValue;
        } else {
          // A plain cast, so 2.9 read as an integer gives 2 and true gives 1.
          return static_cast<N>(v);
        }
      },
      value);
}

}  // namespace

// ---- QPropertyList ----

QPropertyList::QPropertyList(std::string name)
    : mName(std::move(name)),
      mPath((fnd::AppFolders::documents() / (mName + ".plist")).string()),
      mValues(std::make_shared<QPropertyTable>()) {
  if (QFile(mPath).isFileExist()) *mValues = readTable(mPath);
}

// Each editor starts from the table as it is now. Two open editors do not merge: the later commit
// replaces the whole table, including what the earlier one saved.
QPropertyListEditor QPropertyList::edit() { return QPropertyListEditor(mPath, mValues); }

std::int64_t QPropertyList::getInt(const std::string& key, std::int64_t defaultValue) const {
  return getLong(key, defaultValue);
}

std::int64_t QPropertyList::getLong(const std::string& key, std::int64_t defaultValue) const {
  const auto it = mValues->find(key);
  return it == mValues->end() ? defaultValue : numberOf<std::int64_t>(it->second, defaultValue);
}

float QPropertyList::getFloat(const std::string& key, float defaultValue) const {
  const auto it = mValues->find(key);
  return it == mValues->end() ? defaultValue : numberOf<float>(it->second, defaultValue);
}

double QPropertyList::getDouble(const std::string& key, double defaultValue) const {
  const auto it = mValues->find(key);
  return it == mValues->end() ? defaultValue : numberOf<double>(it->second, defaultValue);
}

bool QPropertyList::getBoolean(const std::string& key, bool defaultValue) const {
  const auto it = mValues->find(key);
  if (it == mValues->end() || std::holds_alternative<std::string>(it->second)) return defaultValue;
  // Compared as a double so that a fraction counts: 0.5 is true, where a cast to an integer would
  // give 0.
  return numberOf<double>(it->second, 0) != 0;
}

std::string QPropertyList::getString(const std::string& key, const std::string& defaultValue) const {
  const auto it = mValues->find(key);
  if (it == mValues->end()) return defaultValue;
  const auto* text = std::get_if<std::string>(&it->second);
  return text ? *text : defaultValue;
}

std::string QPropertyList::description() const {
  std::ostringstream out;
  out << "{";
  for (const auto& [key, value] : *mValues) {
    out << key << " = ";
    // Booleans print as 1 and 0, so a single true entry named on reads {on = 1; }.
    std::visit([&](const auto& v) { out << v; }, value);
    out << "; ";
  }
  out << "}";
  return out.str();
}

// ---- QPropertyListEditor ----

QPropertyListEditor::QPropertyListEditor(std::string path, std::shared_ptr<QPropertyTable> savedKeyValues)
    : mPath(std::move(path)), mSavedValues(std::move(savedKeyValues)), mWorkingValues(*mSavedValues) {}

QPropertyListEditor& QPropertyListEditor::putInt(const std::string& key, std::int64_t value) {
  mWorkingValues[key] = value;
  return *this;
}
QPropertyListEditor& QPropertyListEditor::putLong(const std::string& key, std::int64_t value) {
  mWorkingValues[key] = value;
  return *this;
}
QPropertyListEditor& QPropertyListEditor::putFloat(const std::string& key, float value) {
  mWorkingValues[key] = value;
  return *this;
}
QPropertyListEditor& QPropertyListEditor::putDouble(const std::string& key, double value) {
  mWorkingValues[key] = value;
  return *this;
}
QPropertyListEditor& QPropertyListEditor::putBoolean(const std::string& key, bool value) {
  mWorkingValues[key] = value;
  return *this;
}
QPropertyListEditor& QPropertyListEditor::putString(const std::string& key, std::string value) {
  mWorkingValues[key] = std::move(value);
  return *this;
}
QPropertyListEditor& QPropertyListEditor::remove(const std::string& key) {
  mWorkingValues.erase(key);
  return *this;
}
QPropertyListEditor& QPropertyListEditor::clear() {
  mWorkingValues.clear();
  return *this;
}

bool QPropertyListEditor::commit() {
  // The file comes first: if it cannot be written, the shared table stays as it was, and the
  // working copy keeps the edits for another commit.
  if (!writeTable(mPath, mWorkingValues)) return false;
  *mSavedValues = mWorkingValues;
  return true;
}

std::shared_ptr<QPropertyList> getPropertyList(const std::string& name) {
  // Each call loads a separate table, so a commit made through one list does not show in another
  // of the same name that is already open.
  return std::make_shared<QPropertyList>(name);
}
