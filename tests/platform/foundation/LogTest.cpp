#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Log.h"

namespace {

// Standard error while `write` runs, with no sink installed.
std::string stderrOf(const std::function<void()>& write) {
  const auto sink = fnd::setLogSink({});
  testing::internal::CaptureStderr();
  write();
  const std::string text = testing::internal::GetCapturedStderr();
  fnd::setLogSink(sink);
  return text;
}

TEST(Log, DebugLinesStayOffStandardErrorUntilTheLevelIsLowered) {
  EXPECT_EQ(stderrOf([] {
              fnd::writeLog("a failure the user should know of");
              fnd::writeDebugLog("RVX_CommentWidget dealloc");
            }),
            "a failure the user should know of\n");

  const auto before = fnd::setStderrLogLevel(fnd::LogLevel::Debug);
  EXPECT_EQ(before, fnd::LogLevel::Info);
  EXPECT_EQ(stderrOf([] { fnd::writeDebugLog("RVX_CommentWidget dealloc"); }), "RVX_CommentWidget dealloc\n");

  fnd::setStderrLogLevel(fnd::LogLevel::Error);
  EXPECT_EQ(stderrOf([] {
              fnd::writeLog(fnd::LogLevel::Warning, "a warning");
              fnd::writeLog(fnd::LogLevel::Error, "an error");
            }),
            "an error\n");
  fnd::setStderrLogLevel(before);
}

TEST(Log, ASinkGetsEveryLevel) {
  std::vector<std::string> lines;
  const auto previous = fnd::setLogSink([&](const std::string& line) { lines.push_back(line); });
  fnd::writeDebugLog("trace");
  fnd::writeLog("info");
  fnd::setLogSink(previous);
  EXPECT_EQ(lines, (std::vector<std::string>{"trace", "info"}));
}

TEST(Log, TheLevelSettingReadsItsNamesInAnyCase) {
  EXPECT_EQ(fnd::logLevelNamed("DEBUG"), fnd::LogLevel::Debug);
  EXPECT_EQ(fnd::logLevelNamed("Warning"), fnd::LogLevel::Warning);
  EXPECT_EQ(fnd::logLevelNamed("verbose"), std::nullopt);
}

}  // namespace
