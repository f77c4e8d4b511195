#include "platform/foundation/KeyedArchive.h"

#include <plist/plist.h>

#include <cmath>
#include <memory>
#include <stdexcept>

#include "platform/foundation/AtomicFile.h"

namespace fnd {

bool ArchiveObject::operator==(const ArchiveObject& other) const {
  return className == other.className && fields == other.fields;
}

namespace {

// Property-list dates count from 2001-01-01.
constexpr double kReferenceDateOffset = 978307200.0;
// Deeper trees than this are refused rather than risking the stack.
constexpr int kMaxDepth = 256;
// Shared references could otherwise expand a small file into an endless tree.
constexpr int kMaxDecodedValues = 1000000;

struct PlistDeleter {
  void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

class Encoder {
 public:
  Encoder() : objects_(plist_new_array()) { plist_array_append_item(objects_, plist_new_string("$null")); }

  plist_t finish(const ArchiveValue& root) {
    uint64_t rootUid = encode(root, 0);
    plist_t top = plist_new_dict();
    plist_dict_set_item(top, "root", plist_new_uid(rootUid));
    plist_t archive = plist_new_dict();
    plist_dict_set_item(archive, "$version", plist_new_uint(100000));
    plist_dict_set_item(archive, "$archiver", plist_new_string("NSKeyedArchiver"));
    plist_dict_set_item(archive, "$top", top);
    plist_dict_set_item(archive, "$objects", objects_);
    return archive;
  }

 private:
  uint64_t add(plist_t node) {
    plist_array_append_item(objects_, node);
    return plist_array_get_size(objects_) - 1;
  }

  uint64_t classUid(const std::string& name, std::vector<std::string> chain) {
    if (auto it = classes_.find(name); it != classes_.end()) return it->second;
    plist_t entry = plist_new_dict();
    plist_dict_set_item(entry, "$classname", plist_new_string(name.c_str()));
    plist_t list = plist_new_array();
    for (const auto& c : chain) plist_array_append_item(list, plist_new_string(c.c_str()));
    plist_dict_set_item(entry, "$classes", list);
    return classes_[name] = add(entry);
  }

  plist_t referenceList(const ArchiveArray& values, int depth) {
    plist_t list = plist_new_array();
    for (const auto& v : values) plist_array_append_item(list, plist_new_uid(encode(v, depth + 1)));
    return list;
  }

  uint64_t encode(const ArchiveValue& value, int depth) {
    if (depth > kMaxDepth) throw KeyedArchiveException("archive nested too deeply");
    const auto& s = value.storage();
    if (value.isNull()) return 0;
    if (auto v = std::get_if<bool>(&s)) return add(plist_new_bool(*v));
    if (auto v = std::get_if<int64_t>(&s)) return add(plist_new_uint(static_cast<uint64_t>(*v)));
    if (auto v = std::get_if<double>(&s)) return add(plist_new_real(*v));
    if (auto v = std::get_if<std::string>(&s)) return add(plist_new_string(v->c_str()));
    if (auto v = std::get_if<ArchiveData>(&s)) return add(plist_new_data(v->bytes.data(), v->bytes.size()));
    // Containers take their slot first so that the root of a tree is object 1.
    uint64_t uid = add(plist_new_dict());
    plist_t entry = plist_array_get_item(objects_, static_cast<uint32_t>(uid));
    if (auto date = std::get_if<ArchiveDate>(&s)) {
      plist_dict_set_item(entry, "NS.time", plist_new_real(date->secondsSince1970 - kReferenceDateOffset));
      plist_dict_set_item(entry, "$class", plist_new_uid(classUid("NSDate", {"NSDate", "NSObject"})));
    } else if (auto array = std::get_if<ArchiveArray>(&s)) {
      plist_dict_set_item(entry, "NS.objects", referenceList(*array, depth));
      plist_dict_set_item(entry, "$class", plist_new_uid(classUid("NSArray", {"NSArray", "NSObject"})));
    } else if (auto dictionary = std::get_if<ArchiveDictionary>(&s)) {
      plist_t keys = plist_new_array();
      plist_t objects = plist_new_array();
      for (const auto& [key, item] : *dictionary) {
        plist_array_append_item(keys, plist_new_uid(add(plist_new_string(key.c_str()))));
        plist_array_append_item(objects, plist_new_uid(encode(item, depth + 1)));
      }
      plist_dict_set_item(entry, "NS.keys", keys);
      plist_dict_set_item(entry, "NS.objects", objects);
      plist_dict_set_item(entry, "$class",
                          plist_new_uid(classUid("NSDictionary", {"NSDictionary", "NSObject"})));
    } else if (auto object = std::get_if<ArchiveObject>(&s)) {
      if (object->className.empty()) throw KeyedArchiveException("archived object without a class name");
      for (const auto& [key, field] : object->fields) {
        if (key.empty() || key[0] == '$') throw KeyedArchiveException("field key " + key + " is reserved");
        const auto& f = field.storage();
        if (auto b = std::get_if<bool>(&f)) {
          plist_dict_set_item(entry, key.c_str(), plist_new_bool(*b));
        } else if (auto i = std::get_if<int64_t>(&f)) {
          plist_dict_set_item(entry, key.c_str(), plist_new_uint(static_cast<uint64_t>(*i)));
        } else if (auto d = std::get_if<double>(&f)) {
          plist_dict_set_item(entry, key.c_str(), plist_new_real(*d));
        } else {
          plist_dict_set_item(entry, key.c_str(), plist_new_uid(encode(field, depth + 1)));
        }
      }
      plist_dict_set_item(entry, "$class",
                          plist_new_uid(classUid(object->className, {object->className, "NSObject"})));
    }
    return uid;
  }

  plist_t objects_;
  std::map<std::string, uint64_t> classes_;
};

std::string stringOf(plist_t node) {
  char* text = nullptr;
  plist_get_string_val(node, &text);
  std::string result = text ? text : "";
  free(text);
  return result;
}

class Decoder {
 public:
  explicit Decoder(plist_t objects) : objects_(objects) {}

  ArchiveValue decodeReference(plist_t node, int depth) {
    if (plist_get_node_type(node) != PLIST_UID) throw KeyedArchiveException("expected an object reference");
    uint64_t uid = 0;
    plist_get_uid_val(node, &uid);
    return decodeObject(uid, depth);
  }

  ArchiveValue decodeObject(uint64_t uid, int depth) {
    if (depth > kMaxDepth) throw KeyedArchiveException("archive nested too deeply or cyclic");
    if (++decoded_ > kMaxDecodedValues) throw KeyedArchiveException("archive expands to too many values");
    if (uid == 0) return {};
    if (uid >= plist_array_get_size(objects_)) throw KeyedArchiveException("object reference out of range");
    plist_t node = plist_array_get_item(objects_, static_cast<uint32_t>(uid));
    if (plist_get_node_type(node) != PLIST_DICT) return scalar(node);
    plist_t classRef = plist_dict_get_item(node, "$class");
    if (!classRef || plist_get_node_type(classRef) != PLIST_UID)
      throw KeyedArchiveException("object without class");
    std::string className = classNameOf(classRef);
    if (className == "NSDate") {
      plist_t time = plist_dict_get_item(node, "NS.time");
      if (!time || plist_get_node_type(time) != PLIST_REAL) throw KeyedArchiveException("date without time");
      double since2001 = 0;
      plist_get_real_val(time, &since2001);
      return ArchiveDate{since2001 + kReferenceDateOffset};
    }
    if (className == "NSString" || className == "NSMutableString") return stringField(node, "NS.string");
    if (className == "NSData" || className == "NSMutableData") return dataField(node, "NS.data");
    if (className == "NSArray" || className == "NSMutableArray") {
      ArchiveArray result;
      plist_t list = listField(node, "NS.objects");
      for (uint32_t i = 0; i < plist_array_get_size(list); ++i) {
        result.push_back(decodeReference(plist_array_get_item(list, i), depth + 1));
      }
      return result;
    }
    if (className == "NSDictionary" || className == "NSMutableDictionary") {
      plist_t keys = listField(node, "NS.keys");
      plist_t values = listField(node, "NS.objects");
      if (plist_array_get_size(keys) != plist_array_get_size(values)) {
        throw KeyedArchiveException("dictionary keys and objects differ in number");
      }
      ArchiveDictionary result;
      for (uint32_t i = 0; i < plist_array_get_size(keys); ++i) {
        ArchiveValue key = decodeReference(plist_array_get_item(keys, i), depth + 1);
        if (!key.is<std::string>()) throw KeyedArchiveException("dictionary key is not text");
        result[*key.get<std::string>()] = decodeReference(plist_array_get_item(values, i), depth + 1);
      }
      return result;
    }
    ArchiveObject object{className, {}};
    plist_dict_iter iter = nullptr;
    plist_dict_new_iter(node, &iter);
    for (;;) {
      char* key = nullptr;
      plist_t value = nullptr;
      plist_dict_next_item(node, iter, &key, &value);
      if (!key) break;
      std::string name = key;
      free(key);
      if (name == "$class") continue;
      object.fields[name] =
          plist_get_node_type(value) == PLIST_UID ? decodeReference(value, depth + 1) : scalar(value);
    }
    free(iter);
    return object;
  }

 private:
  ArchiveValue scalar(plist_t node) {
    switch (plist_get_node_type(node)) {
      case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return b != 0;
      }
      case PLIST_UINT: {
        uint64_t i = 0;
        plist_get_uint_val(node, &i);
        return static_cast<int64_t>(i);
      }
      case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return d;
      }
      case PLIST_STRING:
        return stringOf(node);
      case PLIST_DATA: {
        char* bytes = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &bytes, &length);
        ArchiveData data{std::string(bytes ? bytes : "", bytes ? length : 0)};
        free(bytes);
        return data;
      }
      case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        return ArchiveDate{sec + usec / 1e6 + kReferenceDateOffset};
      }
      default:
        throw KeyedArchiveException("unexpected value in the objects table");
    }
  }

  std::string classNameOf(plist_t classRef) {
    uint64_t uid = 0;
    plist_get_uid_val(classRef, &uid);
    if (uid == 0 || uid >= plist_array_get_size(objects_))
      throw KeyedArchiveException("class reference out of range");
    plist_t entry = plist_array_get_item(objects_, static_cast<uint32_t>(uid));
    plist_t name =
        plist_get_node_type(entry) == PLIST_DICT ? plist_dict_get_item(entry, "$classname") : nullptr;
    if (!name || plist_get_node_type(name) != PLIST_STRING)
      throw KeyedArchiveException("class without a name");
    return stringOf(name);
  }

  plist_t listField(plist_t node, const char* key) {
    plist_t list = plist_dict_get_item(node, key);
    if (!list || plist_get_node_type(list) != PLIST_ARRAY)
      throw KeyedArchiveException(std::string("missing ") + key);
    return list;
  }

  ArchiveValue stringField(plist_t node, const char* key) {
    plist_t value = plist_dict_get_item(node, key);
    if (!value || plist_get_node_type(value) != PLIST_STRING)
      throw KeyedArchiveException("string without text");
    return stringOf(value);
  }

  ArchiveValue dataField(plist_t node, const char* key) {
    plist_t value = plist_dict_get_item(node, key);
    if (!value || plist_get_node_type(value) != PLIST_DATA) throw KeyedArchiveException("data without bytes");
    return scalar(value);
  }

  plist_t objects_;
  int decoded_ = 0;
};

}  // namespace

std::string KeyedArchiver::archivedData(const ArchiveValue& root) {
  Encoder encoder;
  PlistPtr archive(encoder.finish(root));
  char* bytes = nullptr;
  uint32_t length = 0;
  plist_to_bin(static_cast<plist_t>(archive.get()), &bytes, &length);
  if (!bytes) throw KeyedArchiveException("cannot write the property list");
  std::string result(bytes, length);
  free(bytes);
  return result;
}

ArchiveValue KeyedArchiver::unarchive(const std::string& bytes) {
  if (bytes.size() < 8 || bytes.compare(0, 6, "bplist") != 0 || bytes.size() > UINT32_MAX) {
    throw KeyedArchiveException("not a binary property list");
  }
  plist_t parsed = nullptr;
  plist_from_bin(bytes.data(), static_cast<uint32_t>(bytes.size()), &parsed);
  if (!parsed) throw KeyedArchiveException("unreadable property list");
  PlistPtr archive(parsed);
  if (plist_get_node_type(parsed) != PLIST_DICT) throw KeyedArchiveException("archive is not a dictionary");
  plist_t objects = plist_dict_get_item(parsed, "$objects");
  plist_t top = plist_dict_get_item(parsed, "$top");
  if (!objects || plist_get_node_type(objects) != PLIST_ARRAY || !top ||
      plist_get_node_type(top) != PLIST_DICT) {
    throw KeyedArchiveException("not a keyed archive");
  }
  plist_t root = plist_dict_get_item(top, "root");
  if (!root) throw KeyedArchiveException("archive without a root");
  return Decoder(objects).decodeReference(root, 0);
}

bool KeyedArchiver::archiveToFile(const ArchiveValue& root, const std::filesystem::path& path, mode_t mode) {
  return writeFileAtomically(path, archivedData(root), mode);
}

std::optional<ArchiveValue> KeyedArchiver::unarchiveFile(const std::filesystem::path& path) {
  std::string bytes;
  if (!readWholeFile(path, bytes)) return std::nullopt;
  try {
    return unarchive(bytes);
  } catch (const KeyedArchiveException&) {
    return std::nullopt;
  }
}

}  // namespace fnd
