#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "framework/model/AQBaseModel.h"

// The one table of server actions: for each operation of TqnReqManager, its
// action number, the requester its callers use, its arguments in push order
// (kind, source, condition) and its upload files. The operations only name
// their row and hand over their parameters in order.
namespace tqnreq {

// Local file paths; nullopt is "no list" (which some actions tell from empty).
using Paths = std::optional<std::vector<std::string>>;
// One parameter of an operation, in the order of its selector (the requester
// name and the listener left out). Numbers and flags are int64.
using Arg = std::variant<std::monostate, std::int64_t, std::optional<std::string>, QModelPtr, Paths>;

enum class Kind : std::uint8_t { kLong, kInt, kString, kModel };

// Where a value comes from.
enum class From : std::uint8_t {
  kParam,              // the operation's parameter `param`
  kConst,              // `value`
  kUserIdOrMinus1,     // the stored user id, -1 when logged out
  kUserIdOr0,          // the stored user id, 0 when logged out
  kUserIdIfLoggedIn,   // the stored user id; the push is left out when logged out
  kLoggedInUser,       // the signed-in user's record; left out when logged out
  kUserGradeOrMinus1,  // the signed-in user's grade id, -1 when it has none
  kMacCode,            // the vendor identifier
  kIdfa,               // the advertising identifier (null when unknown)
  kIdfaIfKnown,        // the same; the field is left out when unknown
  kShortVersion,       // the bundle's short version text
  kBuilt,              // a record the operation makes from `fields`
  kFirstItem,          // the first item of the list parameter `param`
};

// When a push is made.
enum class When : std::uint8_t {
  kAlways,
  kNotEmpty,     // a text that is neither nil nor empty
  kNotNil,       // a text that is not nil
  kPairNonZero,  // this and parameter `other` both non-zero
  kNotEqual,     // the parameter differs from `value`
  kLoggedIn,     // a user id is stored
};

// One member of a record the operation makes or stamps.
struct Field {
  std::string key;
  Kind kind = Kind::kLong;
  From from = From::kConst;
  int param = -1;
  std::int64_t value = 0;
};

struct Push {
  Kind kind = Kind::kLong;
  From from = From::kParam;
  int param = -1;
  std::int64_t value = 0;
  When when = When::kAlways;
  int other = -1;
  std::function<QModelPtr()> make;  // kBuilt: the record's class
  std::vector<Field> fields;        // kBuilt: its members; kParam models: stamped in first

  Push ifNotEmpty() const;
  Push ifNotNil() const;
  Push pairedWith(int otherParam) const;
  Push unless(std::int64_t excluded) const;
  Push ifLoggedIn() const;
  Push stamped(std::vector<Field> stamps) const;
};

enum class FileFrom : std::uint8_t {
  kParam,       // a path parameter; nil adds nothing
  kModelField,  // a text member `field` of the model parameter
  kNumbered,    // key + 0, 1, 2 ... for each path of a list parameter
  kPacked,      // the given path parameters under `keys` in turn, nils skipped
  kChosenKey,   // `keys[0]` when parameter `keyParam` is 0, else `keys[1]`
  kHeadPhoto,   // the picture at the user record's "head_portrait" URL
};

struct File {
  FileFrom from = FileFrom::kParam;
  std::string key;
  int param = -1;
  std::string field;
  std::vector<int> params;
  std::vector<std::string> keys;
  int keyParam = -1;
};

enum class FileSet : std::uint8_t {
  kNone,           // no upload set
  kAlways,         // a set, empty when nothing was added
  kWhenAny,        // a set only when a file was added
  kUnlessListNil,  // no set when the list parameter of the numbered files is nil
};

struct Action {
  std::string selector;
  std::int64_t action = 0;
  // The requester this application's callers pass; empty for operations no
  // screen calls (the caller picks one by the usual rule).
  std::string requester;
  std::vector<Push> pushes;
  bool noArgs = false;  // no argument list at all (not even an empty one)
  std::vector<File> files;
  FileSet fileSet = FileSet::kNone;
  // The action number chosen by a parameter: `action` when it equals
  // `choiceValue`, else `otherAction`.
  int choiceParam = -1;
  std::int64_t choiceValue = 0;
  std::int64_t otherAction = 0;
};

// Every action, in the order of the areas.
const std::vector<Action>& actions();
// The row of a selector; nullptr when there is none.
const Action* find(const std::string& selector);

}  // namespace tqnreq
