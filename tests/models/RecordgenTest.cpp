/*
 * Runs the record generator as a child process on small tables and checks its exit status, its
 * messages and the C++ files it writes. The fixture gives each test a scratch folder that serves
 * as the generator's root: table() puts input there, generate() runs the tool over it, and read()
 * loads a result for text searches. Wrong tables must be refused with file and line and leave no
 * output. Good ones are checked for include order, trait placement and stable regeneration.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/BuildFolder.h"

namespace fs = std::filesystem;

namespace {

// A status of -1 means that the command could not be started or did not exit normally; otherwise
// it is the exit code. The output holds standard output and standard error together.
struct GenRun {
  int status = -1;
  std::string output;
};

// A scratch tree of tables below its own root, one per test.
class RecordgenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's own name becomes part of the folder, so tests running side by side do not share
    // tables.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps two runs on one machine (a build and CI) apart.
    mRoot = fs::path(::testing::TempDir()) /
            (std::string("recordgen_") + std::to_string(::getpid()) + "_" + info->name());
    // A process id can come round again, so a folder left by an earlier run that was cut short is
    // cleared first.
    fs::remove_all(mRoot);
    fs::create_directories(mRoot);
  }
  // This runs after a failed test too, so nothing remains on disk to look at; that is why the
  // checks print the output or the header they searched.
  void TearDown() override { fs::remove_all(mRoot); }

  // Writing to the same relative path again replaces the table, and paths returned earlier then
  // refer to the new text. The temporary stream closes at the end of its statement, so the file is
  // complete before the generator starts.
  fs::path table(const std::string& relative, const std::string& text) {
    const fs::path path = mRoot / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
    return path;
  }

  // Passes the tables in one call, which lets them refer to each other. The generator places its
  // files below the output folder by each table's path relative to the root.
  GenRun generate(const std::vector<fs::path>& tables, const fs::path& out) {
    // The single quotes keep a path with spaces together as one shell word.
    std::string command = "'" + ui::testing::inBuildFolder(TQN_RECORDGEN).string() + "' --root '" +
                          mRoot.string() + "' --out '" + out.string() + "'";
    for (const fs::path& t : tables) command += " '" + t.string() + "'";
    // popen captures standard output alone, so error messages reach the result through this
    // redirection.
    command += " 2>&1";
    GenRun result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    // The pipe is read until fread returns 0 and before pclose, since a child with more output
    // than the pipe holds would otherwise block. The buffer has no terminator, hence the append
    // with a length.
    char buffer[512];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) result.output.append(buffer, n);
    const int status = pclose(pipe);
    // pclose returns a wait status, not the exit code: it has to be unpacked first, and a run
    // ended by a signal becomes -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
  }

  // A file that cannot be opened gives an empty string, so a search for expected text fails
  // instead of throwing.
  static std::string read(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path mRoot;
};

// The text is a std::string because many rows join a common beginning with their own lines.
struct BadTable {
  const char* what;
  std::string text;
  const char* message;  // expected in the output, after "bad.records:"
};

TEST_F(RecordgenTest, RejectsBadTablesWithFileAndLine) {
  const std::string head = "record A : QBaseObjectModel list AList\n  0 id long\n  1 title string\n";
  // The clash rows use "Aa" and "BB" because the hash gives both the same mark: 65 * 31 + 97 =
  // 2112 and 66 * 31 + 66 = 2112. Two such keys could not be told apart by mark, neither within a
  // record nor across its bases.
  const std::vector<BadTable> cases = {
      {"index gap", "record A : QBaseObjectModel nolist\n  0 id long\n  2 name string\n",
       "3: error: field \"name\" has index 2, expected 1"},
      {"subclass from 0", head + "record B : A nolist\n  0 name string\n",
       "5: error: field \"name\" has index 0, expected 2 (the fields of B number on from the 2 fields of A)"},
      {"unknown kind", "record A : QBaseObjectModel nolist\n  0 id integer\n",
       "2: error: unknown kind \"integer\""},
      {"unknown model", head + "  2 x model Nope\n", "4: error: unknown record class Nope"},
      {"list of a record", head + "  2 x list A\n",
       "4: error: unknown list class A in \"list A\" (it is a record"},
      {"unknown base", "record B : Nope nolist\n  0 id long\n", "1: error: unknown base class Nope"},
      {"same key in a subclass", head + "record B : A nolist\n  2 title string\n",
       "5: error: key \"title\" is already field 1 of a base class; mark it redeclares"},
      {"hash clash", "record A : QBaseObjectModel nolist\n  0 Aa int\n  1 BB int\n",
       "3: error: mark of key \"BB\" (2112) equals the mark of \"Aa\" (field 0)"},
      {"hash clash with a base", head + "record B : A nolist\n  2 Aa int\nrecord C : B nolist\n  3 BB int\n",
       "7: error: mark of key \"BB\" (2112) equals the mark of \"Aa\" of base B"},
      {"list name taken", head + "record B : QBaseObjectModel list AList\n",
       "4: error: list class AList is already the list of A"},
      {"record name taken", head + "record A : QBaseObjectModel nolist\n",
       "4: error: record A is already defined"},
      {"unknown record flag", "record A : QBaseObjectModel nolist sortable\n",
       "1: error: unknown record flag \"sortable\""},
      {"listrow without a list", "record A : QBaseObjectModel nolist listrow\n",
       "1: error: \"listrow\" needs a list class, and A has none"},
      {"unknown field option", "record A : QBaseObjectModel nolist\n  0 id long optional\n",
       "2: error: unknown field option \"optional\""},
      {"redeclares nothing", head + "record B : A nolist\n  2 name string redeclares\n",
       "5: error: \"name\" is marked redeclares but no base of B has that key"},
      {"redeclares another kind", head + "record B : A nolist\n  2 title long redeclares\n",
       "5: error: redeclared \"title\" must match the base's field 1 (string"},
      {"no list choice", "record A : QBaseObjectModel\n",
       "1: error: record A needs \"list NAME\" or \"nolist\""},
      {"accessor clash", "record A : QBaseObjectModel nolist\n  0 user_id long\n  1 userId long\n",
       "3: error: accessors of \"userId\" (UserId) are those of \"user_id\"; give as=NAME"},
      {"framework getter", "record A : QBaseObjectModel nolist\n  0 count int\n",
       "2: error: getCount is an operation of every model"},
      {"base cycle", "record A : B nolist\nrecord B : A nolist\n", "1: error: record A is its own base"},
      {"field outside a record", "  0 id long\n", "1: error: field line outside a record"},
      {"bad key", "record A : QBaseObjectModel nolist\n  0 a-b int\n",
       "2: error: key \"a-b\" must be letters"},
  };
  for (const BadTable& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path bad = table("bad.records", c.text);
    // The cases share one output folder that must never come into being; a case that wrote
    // something would make the later ones fail as well.
    const fs::path out = mRoot / "out";
    const GenRun result = generate({bad}, out);
    // Exactly 1 is the generator's refusal. A tool that could not be started gives another status,
    // so it cannot pass for a rejected table.
    EXPECT_EQ(result.status, 1) << result.output;
    // The expected text follows the full path, as in "bad.records:3: error: ...", and may stop
    // before the end of the message.
    EXPECT_NE(result.output.find(bad.string() + ":" + c.message), std::string::npos) << result.output;
    EXPECT_FALSE(fs::exists(out)) << "nothing is written when a table is wrong";
  }
}

// A nests B and its list while B derives from A, so neither table can be understood without the
// other. B's field starts at 2, after the two fields of A.
TEST_F(RecordgenTest, TablesSeeEachOthersClasses) {
  const fs::path one = table(
      "a/One.records", "record A : QBaseObjectModel list AList\n  0 child model B\n  1 kids list BList\n");
  const fs::path two = table("b/Two.records", "record B : A list BList\n  2 name string\n");
  const GenRun result = generate({one, two}, mRoot / "out");
  ASSERT_EQ(result.status, 0) << result.output;
  const std::string oneHeader = read(mRoot / "out/a/One.h");
  const std::string twoHeader = read(mRoot / "out/b/Two.h");
  // The base's header first; nested classes forward-declared, their header last.
  EXPECT_NE(twoHeader.find("#include \"a/One.h\"\n\nclass B : public A {"), std::string::npos) << twoHeader;
  EXPECT_NE(oneHeader.find("class B;\nclass BList;\n"), std::string::npos) << oneHeader;
  // The include has to come last: Two.h needs the complete class A for "class B : public A", and
  // with the include at the top of One.h, B would be compiled before A is defined.
  EXPECT_TRUE(oneHeader.ends_with("#include \"b/Two.h\"\n")) << oneHeader;
  EXPECT_TRUE(fs::exists(mRoot / "out/b/Two.cpp"));

  // Bases across tables in both directions could never be compiled.
  table("a/One.records", "record A : QBaseObjectModel nolist\nrecord A2 : B nolist\n");
  // No class is its own ancestor here. A2 needs Two.h first and B2 needs One.h first, so the
  // circle exists between the headers and must be found per file.
  table("b/Two.records", "record B : QBaseObjectModel nolist\nrecord B2 : A nolist\n");
  const GenRun cycle = generate({one, two}, mRoot / "out2");
  EXPECT_EQ(cycle.status, 1);
  EXPECT_NE(cycle.output.find("derive from each other's"), std::string::npos) << cycle.output;
}

// The flag "row" marks the record class, "listrow" marks its list class, and a record with neither
// gets no trait in either class.
TEST_F(RecordgenTest, RowFlagsDeclareTheRowProtocolTrait) {
  const fs::path t = table("m/Rows.records",
                           "record A : QBaseObjectModel list AList row\n  0 id long\n"
                           "record B : QBaseObjectModel list BList listrow\n  0 id long\n"
                           "record C : QBaseObjectModel list CList\n  0 id long\n");
  ASSERT_EQ(generate({t}, mRoot / "out").status, 0);
  const std::string header = read(mRoot / "out/m/Rows.h");
  const std::string trait = "  static constexpr bool kAdoptsRowProtocol = true;\n";
  // Looks for the trait between a class's heading and the first "};" after it; a trait found
  // beyond that belongs to a later class. The " : " in the heading keeps "A" from matching "AList"
  // or a forward declaration.
  auto classHas = [&](const std::string& name) {
    const std::size_t start = header.find("class " + name + " : ");
    const std::size_t end = header.find("};", start);
    const std::size_t at = header.find(trait, start);
    return start != std::string::npos && at != std::string::npos && at < end;
  };
  EXPECT_TRUE(classHas("A")) << header;
  EXPECT_FALSE(classHas("AList"));
  EXPECT_FALSE(classHas("B"));
  EXPECT_TRUE(classHas("BList")) << header;
  EXPECT_FALSE(classHas("C"));
  EXPECT_FALSE(classHas("CList"));
}

// Output that would not change is left alone on disk, so its time stamp stays and a build has no
// reason to recompile whatever includes it.
TEST_F(RecordgenTest, RegeneratingChangesNothing) {
  const fs::path t = table("m/T.records",
                           "record A : QBaseObjectModel list AList extensible\n  0 id long\n"
                           "record B : A nolist row\n  1 id long redeclares\n  2 n string nothrow\n");
  const fs::path out = mRoot / "out";
  ASSERT_EQ(generate({t}, out).status, 0);
  // The files are dated back an hour because two runs may fall within one tick of the file clock,
  // which would hide a rewrite.
  const auto past = fs::file_time_type::clock::now() - std::chrono::hours(1);
  for (const char* name : {"m/T.h", "m/T.cpp"}) fs::last_write_time(out / name, past);
  const std::string header = read(out / "m/T.h");

  ASSERT_EQ(generate({t}, out).status, 0);
  for (const char* name : {"m/T.h", "m/T.cpp"}) EXPECT_EQ(fs::last_write_time(out / name), past) << name;
  // A run into an empty folder must give the same text, so the output depends on the table and not
  // on files already there.
  ASSERT_EQ(generate({t}, mRoot / "again").status, 0);
  EXPECT_EQ(read(mRoot / "again/m/T.h"), header);
  EXPECT_EQ(read(mRoot / "again/m/T.cpp"), read(out / "m/T.cpp"));
  // The redeclared field's base accessors are virtual and overridden.
  EXPECT_NE(header.find("virtual std::int64_t getId() const {"), std::string::npos);
  EXPECT_NE(header.find("std::int64_t getId() const override {"), std::string::npos);

  table("m/T.records", "record A : QBaseObjectModel list AList extensible\n  0 id long\n  1 more int\n");
  ASSERT_EQ(generate({t}, out).status, 0);
  // The counterpart: a changed table must replace the header, or a generator that never overwrites
  // anything would pass.
  EXPECT_NE(fs::last_write_time(out / "m/T.h"), past);
}

}  // namespace
