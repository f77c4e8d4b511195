#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"
#include "tests/peer/TempDir.h"

namespace {

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousSink_ = fnd::setLogSink([this](const std::string& line) { log_.push_back(line); });
  }
  void TearDown() override { fnd::setLogSink(previousSink_); }

  std::string writeFile(const std::string& text) {
    auto path = dir_.path() / "settings.conf";
    std::ofstream(path) << text;
    return path.string();
  }
  std::string allLog() const {
    std::string all;
    for (const auto& line : log_) all += line + "\n";
    return all;
  }

  fnd::Settings settings_;
  peer::TempDir dir_;
  std::vector<std::string> log_;
  fnd::LogSink previousSink_;
};

TEST_F(SettingsTest, LaterSourcesWinOverEarlierOnes) {
  for (const char* name : {"plain", "fromFile", "fromEnv", "fromSet"}) settings_.define(name, "default");
  std::string file = writeFile("fromFile = file\nfromEnv = file\nfromSet = file\n");
  settings_.loadOverrides({"TQN_SETTINGS_FILE=" + file, "TQN_SETTING_FROMENV=env", "TQN_SETTING_FROMSET=env",
                           "UNRELATED=1", "TQN_SETTING_PLAIN"});
  settings_.set("fromSet", "set");

  EXPECT_EQ(settings_.value("plain"), "default");
  EXPECT_EQ(settings_.value("fromFile"), "file");
  EXPECT_EQ(settings_.value("fromEnv"), "env");
  EXPECT_EQ(settings_.value("fromSet"), "set");
}

TEST_F(SettingsTest, OverridesLoadedBeforeRegistrationApplyOnceRegistered) {
  settings_.loadOverrides({"TQN_SETTING_IMAGE_SERVERURL=http://127.0.0.1:9"});
  settings_.define("image.serverURL", "https://example.invalid");
  EXPECT_EQ(settings_.value("image.serverURL"), "http://127.0.0.1:9");
}

TEST_F(SettingsTest, EnvironmentNamesAreUpperCaseWithUnderscores) {
  EXPECT_EQ(fnd::Settings::environmentName("serverBaseURL"), "TQN_SETTING_SERVERBASEURL");
  EXPECT_EQ(fnd::Settings::environmentName("push.app-key"), "TQN_SETTING_PUSH_APP_KEY");
}

TEST_F(SettingsTest, FileLinesAreTrimmedAndMalformedOnesSkippedWithoutTheirText) {
  settings_.define("a", "");
  settings_.define("b", "");
  settings_.define("url", "");
  std::string file = writeFile(
      "# comment = ignored\n"
      "\n"
      "   a   =   spaced value  \n"
      "b=\n"
      "url = http://h/p?x=1&y=2\n"
      "hunter2-without-name\n"
      " = nameless\n");
  ASSERT_TRUE(settings_.loadFile(file));

  EXPECT_EQ(settings_.value("a"), "spaced value");
  EXPECT_EQ(settings_.value("b"), "");
  EXPECT_EQ(settings_.value("url"), "http://h/p?x=1&y=2");
  EXPECT_NE(allLog().find("line 6"), std::string::npos);
  EXPECT_NE(allLog().find("line 7"), std::string::npos);
  EXPECT_EQ(allLog().find("hunter2"), std::string::npos);
  EXPECT_EQ(allLog().find("nameless"), std::string::npos);
}

TEST_F(SettingsTest, MissingSettingsFileIsReportedAndDefaultsStay) {
  settings_.define("a", "default");
  EXPECT_FALSE(settings_.loadFile((dir_.path() / "absent").string()));
  settings_.loadOverrides({"TQN_SETTINGS_FILE=" + (dir_.path() / "absent").string()});
  EXPECT_EQ(settings_.value("a"), "default");
  EXPECT_NE(allLog().find("cannot read"), std::string::npos);
}

TEST_F(SettingsTest, SecretsHaveNoBuiltInValueAndAreMaskedWhenDescribed) {
  EXPECT_THROW(settings_.define("client.secret", "built-in", true), std::invalid_argument);
  settings_.define("client.secret", "", true);
  settings_.define("other.secret", "", true);
  settings_.define("server", "https://a.invalid");
  EXPECT_FALSE(settings_.hasValue("client.secret"));

  settings_.loadOverrides({"TQN_SETTING_CLIENT_SECRET=s3cr3t-value"});
  EXPECT_TRUE(settings_.hasValue("client.secret"));
  EXPECT_EQ(settings_.value("client.secret"), "s3cr3t-value");

  EXPECT_EQ(settings_.describe(),
            "client.secret = <set>\n"
            "other.secret = <unset>\n"
            "server = https://a.invalid\n");
  EXPECT_EQ(allLog().find("s3cr3t"), std::string::npos);
}

TEST_F(SettingsTest, UnknownNamesAndConflictingRegistrationsAreErrors) {
  EXPECT_THROW(settings_.value("never"), std::out_of_range);
  EXPECT_THROW(settings_.set("never", "x"), std::out_of_range);
  settings_.define("a", "1");
  EXPECT_NO_THROW(settings_.define("a", "1"));
  EXPECT_THROW(settings_.define("a", "2"), std::invalid_argument);
  EXPECT_THROW(settings_.define("a", "1", true), std::invalid_argument);
  EXPECT_THROW(settings_.define("", "1"), std::invalid_argument);
}

TEST_F(SettingsTest, BoolValuesReadTheUsualSpellings) {
  const std::pair<const char*, bool> cases[] = {{"1", true},  {"true", true}, {"YES", true},
                                                {"On", true}, {"0", false},   {"false", false},
                                                {"", false},  {"no", false},  {"2", false}};
  settings_.define("flag", "");
  for (const auto& [text, expected] : cases) {
    settings_.set("flag", text);
    EXPECT_EQ(settings_.boolValue("flag"), expected) << text;
  }
}

}  // namespace
