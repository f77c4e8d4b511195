// recordgen: turns record tables (*.records) into the C++ record classes.
//
//   recordgen --root DIR --out DIR [--known TABLE]... TABLE...
//
// Every TABLE is read, checked against all the others (a base or a nested
// class may live in another table) and written as OUT/<path>.h and
// OUT/<path>.cpp, where <path> is the table's path below ROOT without
// ".records": models/book/ZoneAnswers.records gives the header that code
// includes as "models/book/ZoneAnswers.h". A --known table takes part in the
// checks and names the header of its classes but is not written (a test
// table can nest the classes of the project's tables that way). A file is
// written only when its text changes, so regenerating never forces a
// rebuild. Errors are reported as "file:line: error: ..." and make the run
// fail without writing anything.
//
// Table format (one record per "record" line, its fields on the lines after
// it up to the next "record" line; "#" starts a comment, blank lines and
// indentation are free):
//
//   record NAME : BASE (list LISTNAME | nolist) [extensible] [row] [listrow]
//     INDEX KEY KIND [nothrow] [redeclares] [as=NAME]
//
//   BASE        QBaseObjectModel or another record of any table.
//   list L      the record's list class L (base AQListModel); nolist: none.
//   extensible  the record also derives from QModelExtensions.
//   row         the record adopts the local database's row protocol: the
//               class gets "static constexpr bool kAdoptsRowProtocol = true"
//               (inherited by subclasses), which the database layer keys on.
//   listrow     the same for the record's list class (needs "list L").
//   INDEX       the field's index: the fields of a record number on from
//               the field count of its base, densely, in table order.
//   KEY         the JSON key (letters, digits, "_"; quotes allowed).
//   KIND        int | long | float | double | boolean | string
//               | model RECORD | list LISTCLASS
//   nothrow     the getter never raises: a scalar answers its stored value
//               (0 when never set), a text its std::optional, a model its
//               pointer (null when absent).
//   redeclares  the key is also a field of a base record; this field takes
//               over its accessors (the base's become virtual) and answers
//               the key's mark first. Kind, name and nothrow must match.
//   as=NAME     the accessor name part when the key's own one does not fit
//               (normally "user_id" gives getUserId / setUserId / hasUserId).

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

enum class Kind { kInt, kLong, kFloat, kDouble, kBoolean, kString, kModel, kList };

constexpr std::string_view kRootBase = "QBaseObjectModel";

// Names of the framework's own hand-written classes, which no generated
// table may reuse. A --known table may declare one (QArgsModel, say), so that
// generated fields can nest it; the request envelopes themselves are generated.
const std::set<std::string, std::less<>> kFrameworkNames = {
    "AQBaseModel",  "QBaseObjectModel", "QBaseArrayModel", "AQListModel",   "QModelExtensions",
    "QFieldGetter", "AQField",          "IQField",         "IQFieldGetter", "IQFieldSetter",
    "QObjectModel", "QArrayModel",      "QArgsModel",      "QFilesData"};

// Getter names the model base classes already use.
const std::set<std::string, std::less<>> kReservedGetters = {"getCount", "getMemberCount", "getGetter",
                                                             "getGettersSize"};

struct Field {
  int line = 0;
  std::int64_t index = 0;
  std::string key;
  Kind kind = Kind::kInt;
  std::string typeName;  // the class of a model or list field
  bool nothrow = false;
  bool redeclares = false;
  std::string name;  // accessor name part
  std::int32_t mark = 0;
  // Filled by the checks.
  bool overridden = false;  // a subclass redeclares it: accessors are virtual
};

struct Record {
  std::size_t file = 0;
  int line = 0;
  std::string name;
  std::string base;
  std::string listName;  // empty: no list class
  int listLine = 0;
  bool extensible = false;
  bool row = false;      // the record adopts the row protocol
  bool listRow = false;  // its list class does
  std::vector<Field> fields;
  // Filled by the checks.
  Record* parent = nullptr;  // nullptr: QBaseObjectModel
  bool baseKnown = true;
  std::int64_t baseCount = 0;
};

struct Table {
  std::string path;  // as given, for messages
  std::string stem;  // below the root, without ".records"
  bool emit = true;
  std::vector<std::size_t> records;  // indices into Generator::mRecords
};

std::int32_t keyMark(std::string_view key) {
  std::uint32_t h = 0;
  for (char c : key) h = h * 31u + static_cast<unsigned char>(c);
  return static_cast<std::int32_t>(h);
}

// A table of 2^bits slots in which each field's key mark, multiplied and
// shifted, lands on a slot of its own: field[slot] is the position of the
// field in its record, or -1.
struct KeySlots {
  int bits = 0;
  std::uint32_t multiplier = 1;
  std::vector<int> field;
};

KeySlots keySlots(const std::vector<Field>& fields) {
  int bits = 1;
  while ((std::size_t{1} << bits) < 2 * fields.size()) ++bits;
  // The same tables give the same multipliers every run: a fixed sequence of
  // odd numbers, the table made larger until one of them separates the keys.
  for (;; ++bits) {
    std::uint32_t multiplier = 0x9E3779B1u;
    for (int attempt = 0; attempt < 20000; ++attempt, multiplier += 0x6A09E66Au) {
      KeySlots slots{bits, multiplier | 1u, std::vector<int>(std::size_t{1} << bits, -1)};
      bool apart = true;
      for (std::size_t i = 0; i < fields.size() && apart; ++i) {
        const std::uint32_t slot = (static_cast<std::uint32_t>(keyMark(fields[i].key)) * slots.multiplier) >>
                                   (32 - bits);
        if (slots.field[slot] >= 0) {
          apart = false;
        } else {
          slots.field[slot] = static_cast<int>(i);
        }
      }
      if (apart) return slots;
    }
  }
}

bool isIdentifier(std::string_view s) {
  if (s.empty()) return false;
  if (!(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

bool isKey(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
  });
}

// "user_id" -> "UserId": cut at "_", first letter of each piece upper case.
std::string namePart(std::string_view key) {
  std::string out;
  bool startOfPiece = true;
  for (char c : key) {
    if (c == '_') {
      startOfPiece = true;
      continue;
    }
    out.push_back(startOfPiece ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c);
    startOfPiece = false;
  }
  return out;
}

std::optional<Kind> scalarKind(std::string_view word) {
  if (word == "int") return Kind::kInt;
  if (word == "long") return Kind::kLong;
  if (word == "float") return Kind::kFloat;
  if (word == "double") return Kind::kDouble;
  if (word == "boolean") return Kind::kBoolean;
  if (word == "string") return Kind::kString;
  return std::nullopt;
}

bool isScalar(Kind k) { return k != Kind::kString && k != Kind::kModel && k != Kind::kList; }
// A text field whose getter raises is kept as a plain string with a presence
// flag (8 bytes less than an optional); a nothrow one hands out its optional.
bool isFlaggedText(const Field& f) { return f.kind == Kind::kString && !f.nothrow; }
bool hasFlag(const Field& f) { return isScalar(f.kind) || isFlaggedText(f); }
bool isReference(Kind k) { return k == Kind::kModel || k == Kind::kList; }

std::string kindText(const Field& f) {
  switch (f.kind) {
    case Kind::kInt:
      return "int";
    case Kind::kLong:
      return "long";
    case Kind::kFloat:
      return "float";
    case Kind::kDouble:
      return "double";
    case Kind::kBoolean:
      return "boolean";
    case Kind::kString:
      return "string";
    case Kind::kModel:
      return "model " + f.typeName;
    case Kind::kList:
      return "list " + f.typeName;
  }
  return "";
}

std::string scalarType(Kind k) {
  switch (k) {
    case Kind::kFloat:
      return "float";
    case Kind::kDouble:
      return "double";
    case Kind::kBoolean:
      return "bool";
    default:
      return "std::int64_t";
  }
}

// The setter and getter forms of the field protocol for a scalar kind.
std::string protocolName(Kind k) {
  switch (k) {
    case Kind::kInt:
      return "Int";
    case Kind::kLong:
      return "Long";
    case Kind::kFloat:
      return "Float";
    case Kind::kDouble:
      return "Double";
    default:
      return "Boolean";
  }
}

std::vector<std::string> splitWords(std::string_view line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    std::size_t start = i;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i > start) words.emplace_back(line.substr(start, i - start));
  }
  return words;
}

class Generator {
 public:
  bool read(const std::string& path, const fs::path& root, bool emit);
  bool check();
  bool write(const fs::path& outDir);

 private:
  void error(std::size_t file, int line, const std::string& message) {
    std::ostringstream out;
    out << mTables[file].path << ':' << line << ": error: " << message;
    mErrors.push_back(out.str());
  }
  void parseRecordLine(std::size_t file, int line, const std::vector<std::string>& words);
  void parseFieldLine(std::size_t file, int line, const std::vector<std::string>& words);
  void checkRecord(Record& r);
  void checkFileCycles();
  const Field* findInAncestors(const Record& r, std::string_view key) const;
  const Record* recordOfList(std::string_view list) const;
  std::string headerOf(const Record& r) const { return mTables[r.file].stem + ".h"; }
  std::vector<const Record*> fileOrder(const Table& t) const;
  std::string header(const Table& t) const;
  std::string source(const Table& t) const;
  void emitRecordDecl(std::ostream& o, const Record& r) const;
  void emitRecordDefs(std::ostream& o, const Record& r) const;

 public:
  void printErrors() const {
    for (const std::string& e : mErrors) std::cerr << e << '\n';
  }

 private:
  std::vector<Table> mTables;
  std::vector<Record> mRecords;
  std::map<std::string, std::size_t, std::less<>> mByName;  // record name -> index
  std::map<std::string, std::size_t, std::less<>> mByList;  // list name -> record index
  std::vector<std::string> mErrors;
  Record* mCurrent = nullptr;
};

bool Generator::read(const std::string& path, const fs::path& root, bool emit) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << path << ": error: cannot read the table\n";
    return false;
  }
  const fs::path rel =
      fs::weakly_canonical(fs::absolute(path)).lexically_relative(fs::weakly_canonical(root));
  if (rel.empty() || *rel.begin() == ".." || rel.extension() != ".records") {
    std::cerr << path << ": error: a table must be a .records file below " << root.string() << '\n';
    return false;
  }
  Table table;
  table.path = path;
  table.stem = fs::path(rel).replace_extension().generic_string();
  table.emit = emit;
  mTables.push_back(std::move(table));
  const std::size_t file = mTables.size() - 1;
  mCurrent = nullptr;

  std::string text;
  int line = 0;
  while (std::getline(in, text)) {
    ++line;
    if (const std::size_t hash = text.find('#'); hash != std::string::npos) text.erase(hash);
    const std::vector<std::string> words = splitWords(text);
    if (words.empty()) continue;
    if (words[0] == "record") {
      parseRecordLine(file, line, words);
    } else if (std::isdigit(static_cast<unsigned char>(words[0][0])) || words[0][0] == '-') {
      parseFieldLine(file, line, words);
    } else {
      error(file, line,
            "expected a \"record\" line or a field line (INDEX KEY KIND), found \"" + words[0] + "\"");
    }
  }
  return true;
}

void Generator::parseRecordLine(std::size_t file, int line, const std::vector<std::string>& words) {
  mCurrent = nullptr;
  if (words.size() < 4 || words[2] != ":") {
    error(file, line, "expected \"record NAME : BASE (list LISTNAME | nolist) [flags]\"");
    return;
  }
  Record r;
  r.file = file;
  r.line = line;
  r.name = words[1];
  r.base = words[3];
  bool listGiven = false;
  std::set<std::string> seen;
  for (std::size_t i = 4; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (!seen.insert(w).second) {
      error(file, line, "record flag \"" + w + "\" given twice");
      continue;
    }
    if (w == "list") {
      if (i + 1 >= words.size()) {
        error(file, line, "\"list\" needs the list class name");
        continue;
      }
      if (listGiven) error(file, line, "give either \"list NAME\" or \"nolist\", once");
      listGiven = true;
      r.listName = words[++i];
      r.listLine = line;
    } else if (w == "nolist") {
      if (listGiven) error(file, line, "give either \"list NAME\" or \"nolist\", once");
      listGiven = true;
    } else if (w == "extensible") {
      r.extensible = true;
    } else if (w == "row") {
      r.row = true;
    } else if (w == "listrow") {
      r.listRow = true;
    } else {
      error(file, line,
            "unknown record flag \"" + w + "\" (known: list NAME, nolist, extensible, row, listrow)");
    }
  }
  if (!listGiven) error(file, line, "record " + r.name + " needs \"list NAME\" or \"nolist\"");
  if (r.listRow && listGiven && r.listName.empty()) {
    error(file, line, "\"listrow\" needs a list class, and " + r.name + " has none");
  }
  if (!isIdentifier(r.name)) error(file, line, "\"" + r.name + "\" is not a class name");
  if (!r.listName.empty() && !isIdentifier(r.listName)) {
    error(file, line, "\"" + r.listName + "\" is not a class name");
  }
  mRecords.push_back(std::move(r));
  mTables[file].records.push_back(mRecords.size() - 1);
  mCurrent = &mRecords.back();
}

void Generator::parseFieldLine(std::size_t file, int line, const std::vector<std::string>& words) {
  if (mCurrent == nullptr) {
    error(file, line, "field line outside a record");
    return;
  }
  if (words.size() < 3) {
    error(file, line, "expected \"INDEX KEY KIND [options]\"");
    return;
  }
  Field f;
  f.line = line;
  const std::string& indexText = words[0];
  if (!std::all_of(indexText.begin(), indexText.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
      indexText.size() > 9) {
    error(file, line, "\"" + indexText + "\" is not a field index");
    return;
  }
  f.index = std::stoll(indexText);
  f.key = words[1];
  if (f.key.size() >= 2 && f.key.front() == '"' && f.key.back() == '"')
    f.key = f.key.substr(1, f.key.size() - 2);
  if (!isKey(f.key)) {
    error(file, line, "key \"" + f.key + "\" must be letters, digits and \"_\"");
    return;
  }
  f.mark = keyMark(f.key);
  std::size_t next = 3;
  if (auto k = scalarKind(words[2])) {
    f.kind = *k;
  } else if (words[2] == "model" || words[2] == "list") {
    f.kind = words[2] == "model" ? Kind::kModel : Kind::kList;
    if (words.size() < 4) {
      error(file, line, "\"" + words[2] + "\" needs a class name");
      return;
    }
    f.typeName = words[3];
    next = 4;
  } else {
    error(file, line,
          "unknown kind \"" + words[2] +
              "\" (known: int, long, float, double, boolean, string, model RECORD, list LISTCLASS)");
    return;
  }
  f.name = namePart(f.key);
  std::set<std::string> seen;
  for (std::size_t i = next; i < words.size(); ++i) {
    const std::string& w = words[i];
    const std::string option = w.substr(0, w.find('='));
    if (!seen.insert(option).second) error(file, line, "field option \"" + option + "\" given twice");
    if (w == "nothrow") {
      f.nothrow = true;
    } else if (w == "redeclares") {
      f.redeclares = true;
    } else if (w.starts_with("as=")) {
      f.name = w.substr(3);
    } else {
      error(file, line, "unknown field option \"" + w + "\" (known: nothrow, redeclares, as=NAME)");
    }
  }
  if (f.name.empty() || !std::all_of(f.name.begin(), f.name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
      })) {
    error(file, line,
          "accessor name part \"" + f.name + "\" of key \"" + f.key + "\" is not usable; give as=NAME");
  }
  mCurrent->fields.push_back(std::move(f));
}

const Field* Generator::findInAncestors(const Record& r, std::string_view key) const {
  for (const Record* p = r.parent; p != nullptr; p = p->parent) {
    for (const Field& f : p->fields) {
      if (f.key == key) return &f;
    }
  }
  return nullptr;
}

const Record* Generator::recordOfList(std::string_view list) const {
  auto it = mByList.find(list);
  return it == mByList.end() ? nullptr : &mRecords[it->second];
}

bool Generator::check() {
  // Names first: every later check looks classes up by name.
  for (std::size_t i = 0; i < mRecords.size(); ++i) {
    const Record& r = mRecords[i];
    if (kFrameworkNames.count(r.name) != 0 && mTables[r.file].emit) {
      error(r.file, r.line, r.name + " is a framework class");
    }
    if (auto [it, fresh] = mByName.emplace(r.name, i); !fresh) {
      const Record& other = mRecords[it->second];
      error(r.file, r.line,
            "record " + r.name + " is already defined at " + mTables[other.file].path + ":" +
                std::to_string(other.line));
    }
  }
  for (std::size_t i = 0; i < mRecords.size(); ++i) {
    const Record& r = mRecords[i];
    if (r.listName.empty()) continue;
    if (kFrameworkNames.count(r.listName) != 0) error(r.file, r.line, r.listName + " is a framework class");
    if (mByName.count(r.listName) != 0) {
      error(r.file, r.line, "list class " + r.listName + " has the name of a record");
    }
    if (auto [it, fresh] = mByList.emplace(r.listName, i); !fresh) {
      const Record& other = mRecords[it->second];
      error(r.file, r.line,
            "list class " + r.listName + " is already the list of " + other.name + " (" +
                mTables[other.file].path + ":" + std::to_string(other.line) + ")");
    }
  }
  for (Record& r : mRecords) {
    if (r.base == kRootBase) continue;
    auto it = mByName.find(r.base);
    if (it == mByName.end()) {
      error(r.file, r.line, "unknown base class " + r.base + " (QBaseObjectModel or a record of a table)");
      r.baseKnown = false;
    } else {
      r.parent = &mRecords[it->second];
    }
  }
  // A base cycle would make every later walk up the hierarchy endless.
  bool cyclic = false;
  for (const Record& r : mRecords) {
    std::size_t steps = 0;
    for (const Record* p = r.parent; p != nullptr; p = p->parent) {
      if (p == &r || ++steps > mRecords.size()) {
        error(r.file, r.line, "record " + r.name + " is its own base through " + r.base);
        cyclic = true;
        break;
      }
    }
  }
  if (cyclic) return false;

  // Base counts, bases before subclasses.
  std::function<std::int64_t(const Record&)> count = [&](const Record& r) -> std::int64_t {
    return (r.parent ? count(*r.parent) : 0) + static_cast<std::int64_t>(r.fields.size());
  };
  for (Record& r : mRecords) r.baseCount = r.parent ? count(*r.parent) : 0;
  for (Record& r : mRecords) checkRecord(r);
  checkFileCycles();
  return mErrors.empty();
}

void Generator::checkRecord(Record& r) {
  const std::size_t file = r.file;
  std::int64_t expected = r.baseCount;
  std::map<std::int32_t, const Field*> ownMarks;
  std::map<std::string, const Field*> ownNames;
  std::map<std::string, const Field*> members;
  for (Field& f : r.fields) {
    // With an unknown base the count it starts from is unknown too.
    if (f.index != expected && r.baseKnown) {
      std::string message = "field \"" + f.key + "\" has index " + std::to_string(f.index) + ", expected " +
                            std::to_string(expected);
      if (expected == r.baseCount && r.parent) {
        message += " (the fields of " + r.name + " number on from the " + std::to_string(r.baseCount) +
                   " fields of " + r.base + ")";
      }
      error(file, f.line, message);
      expected = f.index;
    }
    ++expected;

    if (f.kind == Kind::kModel && mByName.count(f.typeName) == 0) {
      error(file, f.line,
            "unknown record class " + f.typeName + " in \"model " + f.typeName + "\"" +
                (mByList.count(f.typeName) ? " (it is a list class: use \"list " + f.typeName + "\")" : ""));
    }
    if (f.kind == Kind::kList && mByList.count(f.typeName) == 0) {
      error(file, f.line,
            "unknown list class " + f.typeName + " in \"list " + f.typeName + "\"" +
                (mByName.count(f.typeName) ? " (it is a record: use \"model " + f.typeName + "\")" : ""));
    }

    if (auto [it, fresh] = ownMarks.emplace(f.mark, &f); !fresh) {
      error(file, f.line,
            it->second->key == f.key
                ? "key \"" + f.key + "\" is already field " + std::to_string(it->second->index)
                : "mark of key \"" + f.key + "\" (" + std::to_string(f.mark) + ") equals the mark of \"" +
                      it->second->key + "\" (field " + std::to_string(it->second->index) + ")");
    }

    // Against the base records: same key only when redeclared, never the
    // same mark for another key.
    const Field* sameKey = findInAncestors(r, f.key);
    if (f.redeclares) {
      if (sameKey == nullptr) {
        error(file, f.line,
              "\"" + f.key + "\" is marked redeclares but no base of " + r.name + " has that key");
      } else if (sameKey->kind != f.kind || sameKey->typeName != f.typeName ||
                 sameKey->nothrow != f.nothrow || sameKey->name != f.name) {
        error(file, f.line,
              "redeclared \"" + f.key + "\" must match the base's field " + std::to_string(sameKey->index) +
                  " (" + kindText(*sameKey) + (sameKey->nothrow ? " nothrow" : "") + ", accessors " +
                  sameKey->name + "), so that its accessors override the base's");
      }
    } else if (sameKey != nullptr) {
      error(file, f.line,
            "key \"" + f.key + "\" is already field " + std::to_string(sameKey->index) +
                " of a base class; mark it redeclares if it takes over that field");
    }
    for (const Record* p = r.parent; p != nullptr; p = p->parent) {
      for (const Field& b : p->fields) {
        if (b.mark == f.mark && b.key != f.key) {
          error(file, f.line,
                "mark of key \"" + f.key + "\" (" + std::to_string(f.mark) + ") equals the mark of \"" +
                    b.key + "\" of base " + p->name);
        }
        if (b.name == f.name && b.key != f.key) {
          error(file, f.line,
                "accessors of \"" + f.key + "\" (" + f.name + ") would hide those of \"" + b.key +
                    "\" of base " + p->name + "; give as=NAME");
        }
      }
    }

    if (auto [it, fresh] = ownNames.emplace(f.name, &f); !fresh) {
      error(file, f.line,
            "accessors of \"" + f.key + "\" (" + f.name + ") are those of \"" + it->second->key +
                "\"; give as=NAME");
    }
    if (kReservedGetters.count("get" + f.name) != 0) {
      error(file, f.line, "get" + f.name + " is an operation of every model; give \"" + f.key + "\" as=NAME");
    }
    std::vector<std::string> own = {"m" + f.name};
    if (hasFlag(f)) own.push_back("mHas" + f.name);
    for (const std::string& m : own) {
      if (auto [it, fresh] = members.emplace(m, &f); !fresh && it->second != &f) {
        error(file, f.line,
              "member " + m + " of \"" + f.key + "\" is also a member of \"" + it->second->key +
                  "\"; give as=NAME");
      }
    }
  }

  for (const Field& f : r.fields) {
    if (!f.redeclares) continue;
    for (Record* p = r.parent; p != nullptr; p = p->parent) {
      auto it =
          std::find_if(p->fields.begin(), p->fields.end(), [&](const Field& b) { return b.key == f.key; });
      if (it != p->fields.end()) {
        it->overridden = true;
        break;
      }
    }
  }
}

// Headers include the headers of their bases at the top; two tables whose
// records derive from each other's could never be compiled.
void Generator::checkFileCycles() {
  std::vector<std::set<std::size_t>> uses(mTables.size());
  for (const Record& r : mRecords) {
    if (r.parent && r.parent->file != r.file) uses[r.file].insert(r.parent->file);
  }
  std::vector<int> state(mTables.size(), 0);  // 0 new, 1 on the path, 2 done
  std::function<bool(std::size_t)> visit = [&](std::size_t t) {
    state[t] = 1;
    for (std::size_t u : uses[t]) {
      if (state[u] == 1) {
        error(t, 1,
              "records of " + mTables[t].path + " and " + mTables[u].path + " derive from each other's");
        return true;
      }
      if (state[u] == 0 && visit(u)) return true;
    }
    state[t] = 2;
    return false;
  };
  for (std::size_t t = 0; t < mTables.size(); ++t) {
    if (state[t] == 0 && visit(t)) return;
  }
}

// Records of a table in table order, each after its base when both are here.
std::vector<const Record*> Generator::fileOrder(const Table& t) const {
  std::vector<const Record*> out;
  std::set<const Record*> done;
  std::function<void(const Record*)> add = [&](const Record* r) {
    if (done.count(r)) return;
    done.insert(r);
    if (r->parent && r->parent->file == r->file) add(r->parent);
    out.push_back(r);
  };
  for (std::size_t i : t.records) add(&mRecords[i]);
  return out;
}

std::string Generator::header(const Table& t) const {
  const std::vector<const Record*> records = fileOrder(t);
  bool anyList = false;
  bool anyString = false;
  bool anyField = false;
  std::set<std::string> baseHeaders;
  std::set<std::string> nestedHeaders;
  std::set<std::string> forward;
  for (const Record* r : records) {
    if (!r->listName.empty()) anyList = true;
    if (r->parent && r->parent->file != r->file) baseHeaders.insert(headerOf(*r->parent));
    for (const Field& f : r->fields) {
      anyField = true;
      if (f.kind == Kind::kString) anyString = true;
      if (!isReference(f.kind)) continue;
      forward.insert(f.typeName);
      const Record* nested =
          f.kind == Kind::kModel ? &mRecords[mByName.at(f.typeName)] : recordOfList(f.typeName);
      if (nested->file != r->file) nestedHeaders.insert(headerOf(*nested));
    }
  }
  for (const std::string& h : baseHeaders) nestedHeaders.erase(h);

  std::ostringstream o;
  o << "// Generated by recordgen from " << t.stem << ".records; edit the table, not this file.\n"
    << "#pragma once\n\n";
  o << "#include <cstddef>\n";
  o << "#include <cstdint>\n#include <memory>\n";
  if (anyString) o << "#include <optional>\n#include <string>\n";
  if (anyField) o << "#include <utility>\n";
  o << "\n#include \"framework/model/AQBaseModel.h\"\n";
  if (anyList) o << "#include \"framework/model/AQListModel.h\"\n";
  for (const std::string& h : baseHeaders) o << "#include \"" << h << "\"\n";
  o << '\n';
  if (!forward.empty()) {
    for (const std::string& name : forward) o << "class " << name << ";\n";
    o << '\n';
  }
  for (const Record* r : records) emitRecordDecl(o, *r);
  if (!nestedHeaders.empty()) {
    // Last, so that tables may nest each other's classes: callers of the
    // getters above get the complete nested classes.
    for (const std::string& h : nestedHeaders) o << "#include \"" << h << "\"\n";
  }
  std::string text = o.str();
  while (text.size() >= 2 && text[text.size() - 1] == '\n' && text[text.size() - 2] == '\n') text.pop_back();
  return text;
}

void Generator::emitRecordDecl(std::ostream& o, const Record& r) const {
  o << "class " << r.name << " : public " << r.base;
  if (r.extensible) o << ", public QModelExtensions";
  o << " {\n public:\n";
  o << "  const char* className() const override { return \"" << r.name << "\"; }\n";
  if (r.row) o << "  static constexpr bool kAdoptsRowProtocol = true;\n";
  const bool hasReferences =
      std::any_of(r.fields.begin(), r.fields.end(), [](const Field& f) { return isReference(f.kind); });

  auto prefix = [](const Field& f) { return f.overridden && !f.redeclares ? "virtual " : ""; };
  auto suffix = [](const Field& f) { return f.redeclares ? " override" : ""; };

  if (!r.fields.empty()) o << '\n';
  for (const Field& f : r.fields) {
    const std::string member = "m" + f.name;
    if (isScalar(f.kind)) {
      o << "  " << prefix(f) << scalarType(f.kind) << " get" << f.name << "() const" << suffix(f);
      if (f.nothrow) {
        o << " { return " << member << "; }\n";
      } else {
        o << " {\n    if (!mHas" << f.name << ") throw QModelAccessException(*this, \"" << f.key << "\");\n"
          << "    return " << member << ";\n  }\n";
      }
    } else if (f.kind == Kind::kString) {
      if (f.nothrow) {
        o << "  " << prefix(f) << "const std::optional<std::string>& get" << f.name << "() const" << suffix(f)
          << " { return " << member << "; }\n";
      } else {
        o << "  " << prefix(f) << "const std::string& get" << f.name << "() const" << suffix(f) << " {\n"
          << "    if (!mHas" << f.name << ") throw QModelAccessException(*this, \"" << f.key << "\");\n"
          << "    return " << member << ";\n  }\n";
      }
    } else {
      o << "  " << prefix(f) << "const std::shared_ptr<" << f.typeName << ">& get" << f.name << "() const"
        << suffix(f);
      if (f.nothrow) {
        o << " { return " << member << "; }\n";
      } else {
        o << " {\n    if (!" << member << ") throw QModelAccessException(*this, \"" << f.key << "\");\n"
          << "    return " << member << ";\n  }\n";
      }
    }
  }
  if (!r.fields.empty()) o << '\n';
  for (const Field& f : r.fields) {
    const std::string member = "m" + f.name;
    if (isScalar(f.kind)) {
      o << "  " << prefix(f) << "void set" << f.name << "(" << scalarType(f.kind) << " value)" << suffix(f)
        << " {\n    " << member << " = value;\n    mHas" << f.name << " = true;\n  }\n";
    } else if (isFlaggedText(f)) {
      o << "  " << prefix(f) << "void set" << f.name << "(std::optional<std::string> value)" << suffix(f)
        << " {\n    mHas" << f.name << " = value.has_value();\n    if (value) {\n      " << member
        << " = std::move(*value);\n    } else {\n      " << member << " = std::string();\n    }\n  }\n";
    } else if (f.kind == Kind::kString) {
      o << "  " << prefix(f) << "void set" << f.name << "(std::optional<std::string> value)" << suffix(f)
        << " { " << member << " = std::move(value); }\n";
    } else {
      o << "  " << prefix(f) << "void set" << f.name << "(std::shared_ptr<" << f.typeName << "> value)"
        << suffix(f) << " { " << member << " = std::move(value); }\n";
    }
  }
  if (!r.fields.empty()) o << '\n';
  for (const Field& f : r.fields) {
    o << "  " << prefix(f) << "bool has" << f.name << "() const" << suffix(f) << " { return ";
    if (hasFlag(f)) {
      o << "mHas" << f.name;
    } else if (f.kind == Kind::kString) {
      o << "m" << f.name << ".has_value()";
    } else {
      o << "m" << f.name << " != nullptr";
    }
    o << "; }\n";
  }
  if (!r.fields.empty()) {
    o << '\n';
    if (hasReferences)
      o << "  QModelPtr createModel(bool isIndexMark, std::int64_t mark, bool isObject) override;\n";
    o << "  void onObtainField(std::int64_t mark, IQFieldSetter& setter) const override;\n"
      << "  bool onAssignField(std::int64_t mark, const IQFieldGetter& getter) override;\n"
      << "  bool onReadField(std::int64_t mark, bool isIndexMark, QFieldGetter& getter) override;\n"
      << "  QModelPtr convert(const QModelPtr& target) const override;\n"
      << "  std::int64_t getMemberCount() const override;\n"
      << "\n private:\n"
      << "  // The one body of onAssignField and onReadField.\n"
      << "  template <class Getter>\n"
      << "  bool assignFrom(std::int64_t mark, bool isIndexMark, Getter& getter);\n\n";
    // Members from the widest to the narrowest, so that no flag or boolean
    // is padded out to the width of a number (a record is kept per row of a
    // reply): numbers, texts and references, then every boolean.
    for (const Field& f : r.fields) {
      if (isScalar(f.kind) && f.kind != Kind::kBoolean && f.kind != Kind::kFloat) {
        o << "  " << scalarType(f.kind) << " m" << f.name << " = 0;\n";
      }
    }
    for (const Field& f : r.fields) {
      if (isFlaggedText(f)) {
        o << "  std::string m" << f.name << ";\n";
      } else if (f.kind == Kind::kString) {
        o << "  std::optional<std::string> m" << f.name << ";\n";
      } else if (isReference(f.kind)) {
        o << "  std::shared_ptr<" << f.typeName << "> m" << f.name << ";\n";
      }
    }
    for (const Field& f : r.fields) {
      if (f.kind == Kind::kFloat) o << "  float m" << f.name << " = 0;\n";
    }
    for (const Field& f : r.fields) {
      if (f.kind == Kind::kBoolean) o << "  bool m" << f.name << " = false;\n";
    }
    for (const Field& f : r.fields) {
      if (hasFlag(f)) o << "  bool mHas" << f.name << " = false;\n";
    }
  }
  if (!r.parent) {
    o << "\n protected:\n"
      << "  // A record keeps only the keys it does not declare: no room is made ahead.\n"
      << "  std::size_t keptFieldRoom() const override { return 0; }\n";
  }
  o << "};\n\n";

  if (!r.listName.empty()) {
    o << "class " << r.listName << " : public AQListModel {\n public:\n"
      << "  const char* className() const override { return \"" << r.listName << "\"; }\n";
    if (r.listRow) o << "  static constexpr bool kAdoptsRowProtocol = true;\n";
    o << "  QModelPtr createItemModel() const override;\n"
      << "  // The item at a position as a " << r.name << ", nullptr when it is of another class.\n"
      << "  std::shared_ptr<" << r.name << "> item(std::size_t index) const;\n"
      << "};\n\n";
  }
}

std::string Generator::source(const Table& t) const {
  const std::vector<const Record*> records = fileOrder(t);
  bool anyReference = false;
  bool anyString = false;
  bool anyField = false;
  for (const Record* r : records) {
    for (const Field& f : r->fields) {
      anyField = true;
      if (isReference(f.kind)) anyReference = true;
      if (f.kind == Kind::kString) anyString = true;
    }
  }
  std::ostringstream o;
  o << "// Generated by recordgen from " << t.stem << ".records; edit the table, not this file.\n"
    << "#include \"" << t.stem << ".h\"\n\n";
  if (anyReference) o << "#include <typeinfo>\n";
  if (anyField) o << "#include <type_traits>\n\n#include \"framework/base/QUtf16.h\"\n";
  // The readers of texts and models live in one header: the generated
  // sources of a library may be compiled as one translation unit.
  if (anyReference || anyString) o << "#include \"framework/model/QFieldReading.h\"\n";
  if (anyField) o << "\n";
  for (const Record* r : records) emitRecordDefs(o, *r);
  std::string text = o.str();
  while (text.size() >= 2 && text[text.size() - 1] == '\n' && text[text.size() - 2] == '\n') text.pop_back();
  return text;
}

void Generator::emitRecordDefs(std::ostream& o, const Record& r) const {
  const std::string& c = r.name;
  if (!r.fields.empty()) {
    // Index marks and key marks are told apart by the identifier's own flag:
    // a key mark is first turned into the index of the field with that key,
    // so a key whose hash equals some index never reaches that field.
    const std::string ownIndex = "ownIndexOfKeyIn" + c;
    const KeySlots slots = keySlots(r.fields);
    const std::size_t size = std::size_t{1} << slots.bits;
    o << "namespace {\n// The index of the field of " << c << " itself with this key mark, or -1:\n"
      << "// the mark picks one slot of a table in which no two keys meet, and the\n"
      << "// slot's own mark must match.\n"
      << "std::int64_t " << ownIndex << "(std::int64_t mark) {\n"
      << "  static constexpr std::int32_t kMarks[" << size << "] = {";
    for (std::size_t i = 0; i < size; ++i) {
      o << (i % 6 == 0 ? "\n      " : " ");
      if (slots.field[i] >= 0) {
        o << "qtext::hashAscii(\"" << r.fields[static_cast<std::size_t>(slots.field[i])].key << "\"),";
      } else {
        o << "0,";
      }
    }
    o << "};\n  static constexpr std::int16_t kIndices[" << size << "] = {";
    for (std::size_t i = 0; i < size; ++i) {
      o << (i % 16 == 0 ? "\n      " : " ");
      o << (slots.field[i] >= 0 ? r.fields[static_cast<std::size_t>(slots.field[i])].index : -1) << ",";
    }
    o << "};\n"
      << "  const std::uint32_t slot = (static_cast<std::uint32_t>(mark) * " << slots.multiplier << "u) >> "
      << (32 - slots.bits) << ";\n"
      << "  return kMarks[slot] == mark ? kIndices[slot] : -1;\n}\n}  // namespace\n\n";

    auto labels = [&](const Field& f) { o << "    case " << f.index << ":\n"; };
    const bool hasReferences =
        std::any_of(r.fields.begin(), r.fields.end(), [](const Field& f) { return isReference(f.kind); });
    if (hasReferences) {
      o << "QModelPtr " << c << "::createModel(bool isIndexMark, std::int64_t mark, bool isObject) {\n"
        << "  switch (isIndexMark ? mark : " << ownIndex << "(mark)) {\n";
      for (const Field& f : r.fields) {
        if (!isReference(f.kind)) continue;
        labels(f);
        o << "      return std::make_shared<" << f.typeName << ">();\n";
      }
      o << "    default:\n      return " << r.base
        << "::createModel(isIndexMark, mark, isObject);\n  }\n}\n\n";
    }

    o << "void " << c << "::onObtainField(std::int64_t mark, IQFieldSetter& setter) const {\n"
      << "  switch (setter.isIndexMark() ? mark : " << ownIndex << "(mark)) {\n";
    for (const Field& f : r.fields) {
      labels(f);
      const std::string member = "m" + f.name;
      if (isScalar(f.kind)) {
        o << "      setter.set" << protocolName(f.kind) << "Value(mHas" << f.name << ", \"" << f.key << "\", "
          << member << ");\n";
      } else if (isFlaggedText(f)) {
        o << "      setter.setStringValue(\"" << f.key << "\", mHas" << f.name << " ? &" << member
          << " : nullptr);\n";
      } else if (f.kind == Kind::kString) {
        o << "      setter.setStringValue(\"" << f.key << "\", " << member << " ? &*" << member
          << " : nullptr);\n";
      } else {
        o << "      setter.setModelValue(\"" << f.key << "\", " << member << ");\n";
      }
      o << "      return;\n";
    }
    o << "    default:\n      " << r.base << "::onObtainField(mark, setter);\n  }\n}\n\n";

    o << "template <class Getter>\n"
      << "bool " << c << "::assignFrom(std::int64_t mark, bool isIndexMark, Getter& getter) {\n"
      << "  switch (isIndexMark ? mark : " << ownIndex << "(mark)) {\n";
    for (const Field& f : r.fields) {
      labels(f);
      o << "      set" << f.name << "(";
      if (isScalar(f.kind)) {
        o << "getter.get" << protocolName(f.kind) << "Value()";
      } else if (f.kind == Kind::kString) {
        o << "fieldText(getter)";
      } else {
        o << "fieldModel<" << f.typeName << ">(getter)";
      }
      o << ");\n      return true;\n";
    }
    o << "    default:\n"
      << "      if constexpr (std::is_same_v<Getter, QFieldGetter>) {\n"
      << "        return " << r.base << "::onReadField(mark, isIndexMark, getter);\n"
      << "      } else {\n"
      << "        return " << r.base << "::onAssignField(mark, getter);\n"
      << "      }\n  }\n}\n\n"
      << "bool " << c << "::onAssignField(std::int64_t mark, const IQFieldGetter& getter) {\n"
      << "  return assignFrom(mark, getter.isIndexMark(), getter);\n}\n\n"
      << "bool " << c << "::onReadField(std::int64_t mark, bool isIndexMark, QFieldGetter& getter) {\n"
      << "  return assignFrom(mark, isIndexMark, getter);\n}\n\n";

    o << "QModelPtr " << c << "::convert(const QModelPtr& target) const {\n"
      << "  if (auto* record = dynamic_cast<" << c << "*>(target.get())) {\n";
    for (const Field& f : r.fields) {
      o << "    record->m" << f.name << " = m" << f.name << ";\n";
      if (hasFlag(f)) o << "    record->mHas" << f.name << " = mHas" << f.name << ";\n";
    }
    o << "  }\n  return " << r.base << "::convert(target);\n}\n\n";

    o << "std::int64_t " << c << "::getMemberCount() const { return " << r.base << "::getMemberCount() + "
      << r.fields.size() << "; }\n\n";
  }
  if (!r.listName.empty()) {
    o << "QModelPtr " << r.listName << "::createItemModel() const { return std::make_shared<" << c
      << ">(); }\n\n"
      << "std::shared_ptr<" << c << "> " << r.listName << "::item(std::size_t index) const {\n  return getAs<"
      << c << ">(index);\n}\n\n";
  }
}

bool writeIfChanged(const fs::path& path, const std::string& text) {
  {
    std::ifstream in(path, std::ios::binary);
    if (in) {
      std::ostringstream old;
      old << in.rdbuf();
      if (old.str() == text) return true;
    }
  }
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  // Written beside and renamed, so an interrupted run leaves no half file.
  const fs::path temp = path.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) {
      std::cerr << path.string() << ": error: cannot write\n";
      return false;
    }
  }
  fs::rename(temp, path, ec);
  if (ec) {
    std::cerr << path.string() << ": error: cannot write: " << ec.message() << '\n';
    return false;
  }
  return true;
}

bool Generator::write(const fs::path& outDir) {
  bool ok = true;
  for (const Table& t : mTables) {
    if (!t.emit) continue;
    ok = writeIfChanged(outDir / (t.stem + ".h"), header(t)) && ok;
    ok = writeIfChanged(outDir / (t.stem + ".cpp"), source(t)) && ok;
  }
  return ok;
}

int usage() {
  std::cerr << "usage: recordgen --root DIR --out DIR [--known TABLE]... TABLE...\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<fs::path> root;
  std::optional<fs::path> out;
  std::vector<std::pair<std::string, bool>> tables;  // path, written
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if ((arg == "--root" || arg == "--out" || arg == "--known") && i + 1 < argc) {
      const char* value = argv[++i];
      if (arg == "--root") {
        root = value;
      } else if (arg == "--out") {
        out = value;
      } else {
        tables.emplace_back(value, false);
      }
    } else if (arg.starts_with("--")) {
      return usage();
    } else {
      tables.emplace_back(std::string(arg), true);
    }
  }
  if (!root || !out || tables.empty()) return usage();

  Generator generator;
  for (const auto& [path, emit] : tables) {
    if (!generator.read(path, *root, emit)) return 1;
  }
  if (!generator.check()) {
    generator.printErrors();
    return 1;
  }
  return generator.write(*out) ? 0 : 1;
}
