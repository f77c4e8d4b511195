// The application's binary as a user starts it, in a process of its own:
// the options it lists, the pictures of its first frames without a display,
// and (under Xvfb) its window on a fresh data folder. No server is reachable:
// the first launch shows the guide whatever the network does.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/Image.h"
#include "tests/app/binary/BinaryProcess.h"
#include "tests/support/BuildFolder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using binarytest::Outcome;
using binarytest::TempFolder;

// Nothing listens on the discard port: every request fails at once.
constexpr const char* kNoServer = "http://127.0.0.1:9";

// The application's binary with `args`, its output beside the folder's other files.
class Process : public binarytest::Process {
 public:
  Process(const std::vector<std::string>& args, const fs::path& folder,
          std::vector<std::string> extraEnv = {})
      : binarytest::Process(ui::testing::inBuildFolder(TQN_APP_BINARY), args, folder / "tqn",
                            std::move(extraEnv)) {}
};

[[maybe_unused]] Outcome run(const std::vector<std::string>& args, const fs::path& folder, std::vector<std::string> env = {}) {
  Process process(args, folder, std::move(env));
  EXPECT_TRUE(process.started());
  auto result = process.wait();
  EXPECT_TRUE(result) << "tqn did not end";
  return result.value_or(Outcome{});
}

double distance(const ui::Color& a, const ui::Color& b) {
  return std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue);
}

// The frame shows the first guide page below the status bar: its pixels
// are the page picture's (the window is 320 x 568 points at scale 2).
void expectTheFirstGuidePage(const fs::path& frame) {
  const auto shot = ui::Image::fromFile(frame);
  ASSERT_TRUE(shot) << frame;
  EXPECT_EQ(shot->pixelWidth(), 640);
  EXPECT_EQ(shot->pixelHeight(), 1136);
  const auto page = ui::Image::fromFile(ui::testing::inBuildFolder(TQN_ASSETS_DIR) / "guide_launch01.png");
  ASSERT_TRUE(page);
  for (int y = 60; y < 1136; y += 97) {
    for (int x = 5; x < 640; x += 89) {
      EXPECT_LT(distance(shot->pixelAt(x, y), page->pixelAt(x, y)), 0.05) << x << "," << y;
    }
  }
}

#ifndef TQN_WINDOW_TESTS

TEST(AppBinary, HelpListsTheOptions) {
  TempFolder folder;
  const Outcome help = run({"--help"}, folder.path());
  EXPECT_EQ(help.status, 0);
  for (const char* option : {"--data DIR", "--server URL", "--scale N", "--headless-frames DIR", "--screenshots DIR"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  const Outcome wrong = run({"--colour", "red"}, folder.path());
  EXPECT_EQ(wrong.status, 2);
  EXPECT_NE(wrong.err.find("unknown option --colour"), std::string::npos) << wrong.err;
  EXPECT_EQ(run({"--server", "ftp://x"}, folder.path()).status, 2);
  EXPECT_EQ(run({"--frames", "0", "--headless-frames", "x"}, folder.path()).status, 2);
}

TEST(AppBinary, HeadlessFramesOfAFreshDataFolderShowTheGuide) {
  TempFolder folder;
  const fs::path data = folder.path() / "data";
  const fs::path shots = folder.path() / "shots";
  const Outcome result = run({"--data", data.string(), "--server", kNoServer, "--headless-frames", shots.string(),
                          "--frames", "2", "--frame-interval", "100"},
                         folder.path());
  ASSERT_EQ(result.status, 0) << result.err;
  expectTheFirstGuidePage(shots / "frame-000.png");
  expectTheFirstGuidePage(shots / "frame-001.png");
  EXPECT_FALSE(fs::exists(shots / "frame-002.png"));
  // The application's files went into the data folder, readable by their user only.
  EXPECT_TRUE(fs::exists(data / "Documents" / "TqnAppData.data"));
  EXPECT_EQ(fs::status(data).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST(AppBinary, WithoutADisplayItSaysHowToRunHeadless) {
  TempFolder folder;
  const Outcome result = run({"--data", (folder.path() / "data").string(), "--server", kNoServer}, folder.path(),
                         {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=x11"});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("tqn --headless-frames DIR"), std::string::npos) << result.err;
}

#else

// Under Xvfb: the window opens on a fresh data folder with the guide, and
// the application ends cleanly when it is told to.
TEST(AppBinaryWindow, OpensItsWindowWithTheGuide) {
  TempFolder folder;
  const fs::path shots = folder.path() / "shots";
  // SDL loads the session bus library at run time and unloads it as it
  // quits; what that library keeps cannot be named any more at exit, so the
  // leak check would blame it on no one. The headless test checks the
  // application's own leaks on the same code.
  Process process({"--data", (folder.path() / "data").string(), "--server", kNoServer, "--screenshots", shots.string()},
                  folder.path(), {"SDL_RENDER_DRIVER=software", "ASAN_OPTIONS=detect_leaks=0"});
  ASSERT_TRUE(process.started());
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (!fs::exists(shots / "frame-000.png") && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(fs::exists(shots / "frame-000.png"));
  process.terminate();
  const auto result = process.wait();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 0) << result->err;
  expectTheFirstGuidePage(shots / "frame-000.png");
  // Leaving the application saved its settings.
  EXPECT_TRUE(fs::exists(folder.path() / "data" / "Documents" / "TqnAppData.data"));
}

#endif

}  // namespace
