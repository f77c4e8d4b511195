#include <gtest/gtest.h>
#include <plist/plist.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/KeyedArchive.h"
#include "tests/peer/TempDir.h"

namespace {

using fnd::ArchiveArray;
using fnd::ArchiveData;
using fnd::ArchiveDate;
using fnd::ArchiveDictionary;
using fnd::ArchiveObject;
using fnd::ArchiveValue;
using fnd::KeyedArchiver;

struct PlistFree {
  void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using Plist = std::unique_ptr<void, PlistFree>;

Plist parse(const std::string& bytes) {
  plist_t node = nullptr;
  plist_from_bin(bytes.data(), static_cast<uint32_t>(bytes.size()), &node);
  return Plist(node);
}

std::string toBinary(plist_t node) {
  char* bytes = nullptr;
  uint32_t length = 0;
  plist_to_bin(node, &bytes, &length);
  std::string result(bytes, length);
  free(bytes);
  plist_free(node);
  return result;
}

// A keyed-archive shell around a hand-made objects table.
std::string archiveWith(plist_t objects, uint64_t rootUid) {
  plist_t top = plist_new_dict();
  plist_dict_set_item(top, "root", plist_new_uid(rootUid));
  plist_t archive = plist_new_dict();
  plist_dict_set_item(archive, "$archiver", plist_new_string("NSKeyedArchiver"));
  plist_dict_set_item(archive, "$top", top);
  plist_dict_set_item(archive, "$objects", objects);
  return toBinary(archive);
}

ArchiveValue sampleObject() {
  ArchiveObject object{"TqnAppData", {}};
  object.fields["account"] = "学生01";
  object.fields["messagePush"] = true;
  object.fields["showCompletionSchoolInfoNum"] = int64_t{-3};
  object.fields["readerCustomBrightness"] = 0.5;
  object.fields["showBarrageDate"] = ArchiveDate{1700000000.25};
  object.fields["cityID"] = ArchiveValue{};
  object.fields["translateSearchHistorys"] =
      ArchiveArray{ArchiveDictionary{{"title", "苹果"}}, ArchiveDictionary{{"title", "book"}, {"n", 7}}};
  object.fields["blob"] = ArchiveData{std::string("\0\x01\xfe", 3)};
  object.fields["nested"] =
      ArchiveDictionary{{"list", ArchiveArray{1, 2.5, false, "x"}}, {"empty", ArchiveArray{}}};
  return object;
}

TEST(KeyedArchiveTest, TreeSurvivesTheRoundTrip) {
  ArchiveValue original = sampleObject();
  EXPECT_EQ(KeyedArchiver::unarchive(KeyedArchiver::archivedData(original)), original);
  for (const ArchiveValue& root : {ArchiveValue{"text"}, ArchiveValue{int64_t{1} << 40}, ArchiveValue{},
                                   ArchiveValue{ArchiveDictionary{{"udid", "0F4C-UUID"}}}}) {
    EXPECT_EQ(KeyedArchiver::unarchive(KeyedArchiver::archivedData(root)), root);
  }
}

TEST(KeyedArchiveTest, WritesTheKeyedArchiverLayout) {
  Plist archive = parse(KeyedArchiver::archivedData(sampleObject()));
  ASSERT_TRUE(archive);
  plist_t root = archive.get();
  char* archiver = nullptr;
  plist_get_string_val(plist_dict_get_item(root, "$archiver"), &archiver);
  EXPECT_STREQ(archiver, "NSKeyedArchiver");
  free(archiver);

  uint64_t rootUid = 0;
  plist_get_uid_val(plist_dict_get_item(plist_dict_get_item(root, "$top"), "root"), &rootUid);
  EXPECT_EQ(rootUid, 1u);
  plist_t objects = plist_dict_get_item(root, "$objects");
  char* null = nullptr;
  plist_get_string_val(plist_array_get_item(objects, 0), &null);
  EXPECT_STREQ(null, "$null");
  free(null);

  // Scalars of an object are coded inline, text by reference, the class by name.
  plist_t object = plist_array_get_item(objects, 1);
  EXPECT_EQ(plist_get_node_type(plist_dict_get_item(object, "messagePush")), PLIST_BOOLEAN);
  EXPECT_EQ(plist_get_node_type(plist_dict_get_item(object, "readerCustomBrightness")), PLIST_REAL);
  EXPECT_EQ(plist_get_node_type(plist_dict_get_item(object, "account")), PLIST_UID);
  uint64_t classUid = 0;
  plist_get_uid_val(plist_dict_get_item(object, "$class"), &classUid);
  char* className = nullptr;
  plist_get_string_val(
      plist_dict_get_item(plist_array_get_item(objects, static_cast<uint32_t>(classUid)), "$classname"),
      &className);
  EXPECT_STREQ(className, "TqnAppData");
  free(className);
}

TEST(KeyedArchiveTest, DamagedOrForeignBytesRaise) {
  auto selfReferencing = [] {
    plist_t objects = plist_new_array();
    plist_array_append_item(objects, plist_new_string("$null"));
    plist_t array = plist_new_dict();
    plist_t list = plist_new_array();
    plist_array_append_item(list, plist_new_uid(1));
    plist_dict_set_item(array, "NS.objects", list);
    plist_dict_set_item(array, "$class", plist_new_uid(2));
    plist_array_append_item(objects, array);
    plist_t cls = plist_new_dict();
    plist_dict_set_item(cls, "$classname", plist_new_string("NSArray"));
    plist_array_append_item(objects, cls);
    return archiveWith(objects, 1);
  };
  auto rootOutOfRange = [] {
    plist_t objects = plist_new_array();
    plist_array_append_item(objects, plist_new_string("$null"));
    return archiveWith(objects, 5);
  };
  auto objectWithoutClass = [] {
    plist_t objects = plist_new_array();
    plist_array_append_item(objects, plist_new_string("$null"));
    plist_array_append_item(objects, plist_new_dict());
    return archiveWith(objects, 1);
  };
  const std::string good = KeyedArchiver::archivedData(sampleObject());
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"not a property list", "hello world, not a plist"},
      {"truncated", good.substr(0, good.size() / 2)},
      {"plain property list", toBinary(plist_new_string("just text"))},
      {"self-referencing array", selfReferencing()},
      {"root out of range", rootOutOfRange()},
      {"object without class", objectWithoutClass()},
  };
  for (const auto& [label, bytes] : cases) {
    EXPECT_THROW(KeyedArchiver::unarchive(bytes), fnd::KeyedArchiveException) << label;
  }
}

TEST(KeyedArchiveTest, FilesThatAreMissingOrDamagedReadAsAbsent) {
  peer::TempDir dir;
  EXPECT_FALSE(KeyedArchiver::unarchiveFile(dir.path() / "TqnAppData.data").has_value());
  std::ofstream(dir.path() / "bad.data") << "bplist00garbage";
  EXPECT_FALSE(KeyedArchiver::unarchiveFile(dir.path() / "bad.data").has_value());

  ASSERT_TRUE(KeyedArchiver::archiveToFile(sampleObject(), dir.path() / "TqnAppData.data"));
  EXPECT_EQ(KeyedArchiver::unarchiveFile(dir.path() / "TqnAppData.data"), sampleObject());
  EXPECT_FALSE(KeyedArchiver::archiveToFile(sampleObject(), dir.path() / "no-such-folder" / "x.data"));
}

TEST(KeyedArchiveDeathTest, CrashInMidWriteLeavesTheOldFileWhole) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  peer::TempDir dir;
  const auto path = dir.path() / "TqnAppData.data";
  const ArchiveValue old = ArchiveDictionary{{"userId", "42"}};
  ASSERT_TRUE(KeyedArchiver::archiveToFile(old, path));

  EXPECT_EXIT(
      {
        fnd::setAtomicWriteInterruptForTesting([] { std::_Exit(3); });
        KeyedArchiver::archiveToFile(sampleObject(), path);
      },
      ::testing::ExitedWithCode(3), "");

  EXPECT_EQ(KeyedArchiver::unarchiveFile(path), old);
  // The leftover temporary file does not stand in the way of the next write.
  ASSERT_TRUE(KeyedArchiver::archiveToFile(sampleObject(), path));
  EXPECT_EQ(KeyedArchiver::unarchiveFile(path), sampleObject());
}

}  // namespace
