#include <gtest/gtest.h>

#include <limits>

#include "services/storage/TqnSQLTool.h"

namespace {

struct TextCase {
  const char* what;
  std::string text;
  std::string expected;
};

TEST(SQLTool, BoundTextsAreExact) {
  TqnSQLArguments ignored;
  const TqnColumnValues none;
  const TqnColumnValues one{{"user_id", 7}};
  const TqnColumnValues two{{"user_id", 7}, {"answer_id", 9}};
  const TextCase cases[] = {
      {"create",
       TqnSQLTool::createSQLWithTable("advert_switch_table",
                                      {{"_id", "INTEGER primary key autoincrement"}, {"model_info", "BLOB"}}),
       "create table if not exists advert_switch_table (_id INTEGER primary key autoincrement, model_info "
       "BLOB)"},
      {"create without columns", TqnSQLTool::createSQLWithTable("t", {}), "create table if not exists t "},
      {"alter", TqnSQLTool::alterAddColumnsSQLWithTable("t", {{"a", "INTEGER"}, {"b", "TEXT"}}),
       "alter table t add a INTEGER, b TEXT"},
      {"alter without columns", TqnSQLTool::alterAddColumnsSQLWithTable("t", {}), "alter table t "},
      {"insert", TqnSQLTool::insertBoundSQLWithTable("t", two, ignored),
       "insert into t (user_id,answer_id) values (?,?)"},
      {"insert without columns", TqnSQLTool::insertBoundSQLWithTable("t", none, ignored), "insert into t "},
      {"delete all", TqnSQLTool::deleteBoundSQLWithTable("t", none, ignored), "delete from t "},
      {"delete two", TqnSQLTool::deleteBoundSQLWithTable("t", two, ignored),
       "delete from t where user_id = ? and answer_id = ? "},
      {"update: double space",
       TqnSQLTool::updateBoundSQLWithTable("push_msg_table", {{"unread", 0}}, one, ignored),
       "update push_msg_table set unread = ?  where user_id = ? "},
      {"update: set list",
       TqnSQLTool::updateBoundSQLWithTable("t", {{"unread", 0}, {"type", 1}}, none, ignored),
       "update t set unread = ? , type = ?  "},
      {"select all", TqnSQLTool::selectBoundSQLWithTable("t", none, ignored), "select * from t "},
      {"select newest", TqnSQLTool::selectBoundSQLWithTable("push_msg_table", one, "time", true, ignored),
       "select * from push_msg_table where user_id = ? order by time desc "},
      {"select page", TqnSQLTool::selectBoundSQLWithTable("t", one, "time", false, 20, 40, ignored),
       "select * from t where user_id = ? order by time limit 20 offset 40 "},
      {"limit without order",
       TqnSQLTool::selectBoundSQLWithTable("t", none, std::nullopt, false, 20, std::nullopt, ignored),
       "select * from t limit 20 "},
      {"desc without order", TqnSQLTool::selectBoundSQLWithTable("t", one, std::nullopt, true, ignored),
       "select * from t where user_id = ? desc "},
  };
  for (const TextCase& c : cases) EXPECT_EQ(c.text, c.expected) << c.what;
}

TEST(SQLTool, ArgumentsFollowTheMarksAndExtendTheList) {
  TqnSQLArguments arguments{TqnSQLValue("kept")};
  std::string sql =
      TqnSQLTool::updateBoundSQLWithTable("t", {{"a", 1}, {"b", "x"}}, {{"c", 2.5}, {"d", 4}}, arguments);
  EXPECT_EQ(sql, "update t set a = ? , b = ?  where c = ? and d = ? ");
  EXPECT_EQ(arguments, (TqnSQLArguments{"kept", 1, "x", 2.5, 4}));

  TqnSQLArguments selectArgs;
  TqnSQLTool::selectBoundSQLWithTable("t", {{"b", 2}, {"a", 1}}, selectArgs);
  EXPECT_EQ(selectArgs, (TqnSQLArguments{2, 1}));
}

TEST(SQLTool, SettingAColumnAgainReplacesItsValueInPlace) {
  TqnColumnValues columns{{"a", 1}, {"b", 2}};
  columns.set("a", 3);
  TqnSQLArguments arguments;
  EXPECT_EQ(TqnSQLTool::insertBoundSQLWithTable("t", columns, arguments), "insert into t (a,b) values (?,?)");
  EXPECT_EQ(arguments, (TqnSQLArguments{3, 2}));
}

TEST(SQLTool, UnboundFormsWriteEveryValueAsALiteral) {
  EXPECT_EQ(TqnSQLTool::selectSQLWithTable("t", {{"name", "O'Brien'; drop table t; --"}, {"n", -12}}),
            "select * from t where name = 'O''Brien''; drop table t; --' and n = -12 ");
  EXPECT_EQ(TqnSQLTool::insertSQLWithTable(
                "t", {{"a", 0.25}, {"b", TqnSQLValue()}, {"c", TqnSQLBytes{"\x01\xAB"}}}),
            "insert into t (a,b,c) values (0.25,NULL,X'01AB')");
  EXPECT_EQ(TqnSQLTool::updateSQLWithTable("t", {{"a", "中文"}}, {{"id", 1}}),
            "update t set a = '中文'  where id = 1 ");
  EXPECT_EQ(TqnSQLTool::deleteSQLWithTable("t", {}), "delete from t ");
}

TEST(SQLTool, UnboundFormsRefuseValuesWithoutALiteral) {
  EXPECT_FALSE(TqnSQLTool::selectSQLWithTable("t", {{"a", std::numeric_limits<double>::infinity()}}));
  EXPECT_FALSE(TqnSQLTool::insertSQLWithTable("t", {{"a", std::numeric_limits<double>::quiet_NaN()}}));
  EXPECT_FALSE(TqnSQLTool::deleteSQLWithTable("t", {{"a", std::string("x\0y", 3)}}));
  // Bound forms take any value: it never enters the text.
  TqnSQLArguments arguments;
  EXPECT_EQ(TqnSQLTool::deleteBoundSQLWithTable("t", {{"a", std::string("x\0y", 3)}}, arguments),
            "delete from t where a = ? ");
}

TEST(SQLTool, ValueFragments) {
  EXPECT_EQ(TqnSQLTool::getSQLValueString("it's", 1), "?");
  EXPECT_EQ(TqnSQLTool::getSQLValueString("it's", 0), "'it''s'");
  EXPECT_EQ(TqnSQLTool::getSQLValueString(42, 0), "42");
  EXPECT_EQ(TqnSQLTool::getSQLValueString(42, 7), "");
  EXPECT_EQ(TqnSQLTool::dealWithColumnValues({{"a", 1}}, nullptr), 0);
}

}  // namespace
