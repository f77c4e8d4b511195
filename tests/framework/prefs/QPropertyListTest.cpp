/*
 * Checks a preference store kept as a property-list file. Values are staged in an editor from
 * edit(), and commit() brings them to the store and to disk together, or to neither. The fixture
 * points the app folders at a temporary directory, so a test can compare the raw file with the
 * store's answers. Calling getPropertyList again with the same name loads from the file, which is
 * how the tests prove that something was written and how they feed in files of their own.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "framework/prefs/QPropertyList.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/AppFolders.h"
#include "tests/peer/TempDir.h"

namespace {

// The folders are static state, so they are set before a test body runs and emptied after it. The
// destructor body runs before mDir is destroyed, so the reset happens while the directory still
// stands.
class QPropertyListTest : public ::testing::Test {
 protected:
  QPropertyListTest() { fnd::AppFolders::set(mDir.path() / "Documents", mDir.path() / "Caches"); }
  ~QPropertyListTest() override { fnd::AppFolders::set({}, {}); }

  std::filesystem::path file(const std::string& name) const {
    return fnd::AppFolders::documents() / (name + ".plist");
  }
  // A file that cannot be opened gives an empty string, so a search in it fails instead of
  // raising.
  std::string fileText(const std::string& name) const {
    std::ifstream in(file(name));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  peer::TempDir mDir;
};

TEST_F(QPropertyListTest, ANewStoreAnswersDefaultsUntilACommit) {
  auto prefs = getPropertyList("prefs");
  EXPECT_EQ(prefs->getInt("launches", 9), 9);
  EXPECT_EQ(prefs->getString("user", "none"), "none");

  auto editor = prefs->edit();
  editor.putInt("launches", 3);
  EXPECT_EQ(prefs->getInt("launches", 9), 9);  // staged only
  EXPECT_FALSE(std::filesystem::exists(file("prefs")));
  EXPECT_TRUE(editor.commit());
  EXPECT_EQ(prefs->getInt("launches", 9), 3);
  EXPECT_NE(fileText("prefs").find("<key>launches</key>"), std::string::npos);
}

TEST_F(QPropertyListTest, EveryKindRoundTripsThroughTheFile) {
  // 9'000'000'000 does not fit in 32 bits, and 0.1 has no exact binary form, so it comes back
  // equal only if enough digits are written.
  getPropertyList("kinds")
      ->edit()
      .putInt("int", -5)
      .putLong("long", 9'000'000'000)
      .putFloat("float", 1.25f)
      .putDouble("double", 0.1)
      .putBoolean("yes", true)
      .putBoolean("no", false)
      .putString("text", "中文 <&> \"q\"")
      .putString("empty", "")
      .commit();

  const std::string xml = fileText("kinds");
  EXPECT_NE(xml.find("<integer>-5</integer>"), std::string::npos);
  EXPECT_NE(xml.find("<real>1.25</real>"), std::string::npos);
  EXPECT_NE(xml.find("<true/>"), std::string::npos);

  auto read = getPropertyList("kinds");  // a new store reads the file
  // The defaults below differ from the stored values, so a key lost on the way would show. For the
  // empty text this proves that it is stored and not taken as absent.
  EXPECT_EQ(read->getInt("int", 0), -5);
  EXPECT_EQ(read->getLong("long", 0), 9'000'000'000);
  EXPECT_EQ(read->getFloat("float", 0), 1.25f);
  EXPECT_EQ(read->getDouble("double", 0), 0.1);
  EXPECT_TRUE(read->getBoolean("yes", false));
  EXPECT_FALSE(read->getBoolean("no", true));
  EXPECT_EQ(read->getString("text", ""), "中文 <&> \"q\"");
  EXPECT_EQ(read->getString("empty", "default"), "");

  // Numbers convert among their kinds; a text is no number, a number no text.
  EXPECT_EQ(read->getDouble("int", 0), -5.0);
  EXPECT_EQ(read->getInt("yes", 0), 1);
  EXPECT_EQ(read->getInt("text", 7), 7);
  EXPECT_EQ(read->getString("int", "d"), "d");
}

TEST_F(QPropertyListTest, RemoveClearAndTheLastCommitWins) {
  auto prefs = getPropertyList("prefs");
  prefs->edit().putInt("a", 1).putInt("b", 2).commit();

  // Both editors start from {a:1, b:2}. The first commits {b:2, c:3}, then the second commits
  // {a:1, b:2, d:"x"}, so a is back and c is gone.
  auto first = prefs->edit();
  auto second = prefs->edit();
  first.putInt("c", 3).remove("a");
  second.putString("d", "x");
  EXPECT_TRUE(first.commit());
  EXPECT_TRUE(second.commit());  // the whole table of the second replaces the first's
  EXPECT_EQ(prefs->getInt("a", 0), 1);
  EXPECT_EQ(prefs->getInt("c", 0), 0);
  EXPECT_EQ(getPropertyList("prefs")->getString("d", ""), "x");

  EXPECT_TRUE(prefs->edit().clear().commit());
  EXPECT_EQ(prefs->getInt("b", 0), 0);
  EXPECT_NE(fileText("prefs").find("<dict/>"), std::string::npos) << fileText("prefs");
}

TEST_F(QPropertyListTest, AFailedWriteChangesNeitherStoreNorFile) {
  auto prefs = getPropertyList("prefs");
  prefs->edit().putInt("a", 1).commit();
  const std::string before = fileText("prefs");

  // The folder goes away while the new text is being written, so the
  // temporary file cannot be renamed into place; then it comes back.
  const std::filesystem::path folder = file("prefs").parent_path();
  const std::filesystem::path away = folder.string() + ".away";
  fnd::setAtomicWriteInterruptForTesting([&] { std::filesystem::rename(folder, away); });
  const bool committed = prefs->edit().putInt("a", 2).commit();
  // The hook holds locals by reference and would move the folder again on a later write, so it is
  // cleared as soon as the commit returns.
  fnd::setAtomicWriteInterruptForTesting(nullptr);
  // fileText needs the folder back in its place, or it would give an empty string and the
  // comparison below would fail whatever the store did.
  std::filesystem::rename(away, folder);
  EXPECT_FALSE(committed);
  EXPECT_EQ(prefs->getInt("a", 0), 1);
  EXPECT_EQ(fileText("prefs"), before);
}

TEST_F(QPropertyListTest, AFileThatIsNoDictionaryGivesAnEmptyStore) {
  for (const char* content : {"not a property list", "<?xml version=\"1.0\"?><plist><array/></plist>"}) {
    // The unnamed stream is closed at the end of this statement, so the text is on disk before the
    // store reads it. The second content is a well-formed list whose root is an array.
    std::ofstream(file("odd")) << content;
    EXPECT_EQ(getPropertyList("odd")->getInt("a", 4), 4) << content;
  }
}

TEST_F(QPropertyListTest, ATextHoldingAZeroCharacterIsLeftOut) {
  using namespace std::string_literals;
  // The s suffix keeps the zero character: as a plain C string the text would end at it, and the
  // keys after it would not reach the file.
  std::ofstream(file("zero"), std::ios::binary)
      << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><integer>1</integer>"
         "<key>name</key><string>x\0y</string><key>other</key><string>kept</string></dict></plist>"s;
  auto prefs = getPropertyList("zero");
  EXPECT_EQ(prefs->getInt("a", 0), 1);
  EXPECT_EQ(prefs->getString("name", "absent"), "absent");
  EXPECT_EQ(prefs->getString("other", ""), "kept");

  // Binary, {"名" U+0000: 7} with the key as UTF-16: the whole file is refused.
  std::ofstream(file("zero-binary"), std::ios::binary)
      << "bplist00\xd1\x01\x02\x62\x54\x0d\x00\x00\x10\x07"  // the dictionary, the key, the number
         "\x08\x0b\x10"                                     // their offsets
         "\0\0\0\0\0\0\x01\x01\0\0\0\0\0\0\0\x03\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x12"s;
  EXPECT_EQ(getPropertyList("zero-binary")->getInt("名", 5), 5);
}

}  // namespace
