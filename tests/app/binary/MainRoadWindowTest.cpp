// The main road on the real binary: the application in its own window
// under Xvfb against the demo server, driven from outside as a person's
// mouse and keyboard drive it, and seen through the window's pixels. Kept
// short: a first launch's guide, the tabs, the search tab, a typed book
// code, its result and the reader turning a page, then a clean exit. The
// pictures of each step go into the screenshot folder (main-road-window/).

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/ui/Image.h"
#include "tests/app/binary/BinaryProcess.h"
#include "tests/support/Screenshots.h"
#include "tests/support/XWindowDriver.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using binarytest::Process;
using binarytest::TempFolder;
using ui::testing::XWindowDriver;

constexpr double kScale = 2;
constexpr int kWidth = 640, kHeight = 1136;

double distance(const ui::Color& a, const ui::Color& b) {
  return std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue);
}

// The share of sampled pixels that differ between two pictures of the window.
double difference(const ui::Image& a, const ui::Image& b, int top = 0, int bottom = kHeight) {
  int differ = 0, samples = 0;
  for (int y = top + 3; y < bottom; y += 23) {
    for (int x = 3; x < kWidth; x += 19) {
      ++samples;
      differ += distance(a.pixelAt(x, y), b.pixelAt(x, y)) > 0.1 ? 1 : 0;
    }
  }
  return samples ? static_cast<double>(differ) / samples : 0;
}

// Below the status bar (whose clock changes), the window shows `asset`.
bool shows(const ui::Image& shot, const ui::Image& asset) {
  return difference(shot, asset, 60) < 0.02;
}

// Pixels of the selected tab's red title inside a tab's button of the bar.
int redPixelsInTab(const ui::Image& shot, int tab) {
  int red = 0;
  for (int y = kHeight - 98; y < kHeight; y += 2) {
    for (int x = tab * 160; x < (tab + 1) * 160; x += 2) {
      const auto c = shot.pixelAt(x, y);
      red += c.red > 0.8 && c.green < 0.3 && c.blue < 0.3 ? 1 : 0;
    }
  }
  return red;
}

// The code input's red search button.
bool isSearchButton(const ui::Color& c) { return c.red > 0.85 && c.green < 0.4 && c.blue < 0.4; }

// Two pictures in a row alike: what a step started has settled.
ui::ImagePtr settled(XWindowDriver& x, const ui::Image& before) {
  ui::ImagePtr previous;
  return x.waitForPicture([&](const ui::Image& shot) {
    const bool moved = difference(shot, before, 60) > 0.05;
    const bool still = previous && difference(shot, *previous, 60) == 0;
    previous = shot.shared_from_this();
    return moved && still;
  });
}

class MainRoadWindowTest : public ::testing::Test {
 protected:
  MainRoadWindowTest() {
    pictures_ = ui::testing::screenshotFolder() / "main-road-window";
    fs::create_directories(pictures_);
    // The keys both sides use, for this run only.
    secrets_ = folder_.path() / "secrets.settings";
    std::ofstream(secrets_) << "request.signingKey = road-request-key\nimage.signingKey = road-image-key\n";
    fs::permissions(secrets_, fs::perms::owner_read | fs::perms::owner_write);
  }

  // The demo server on a free port; its base URL, or empty when it did not start.
  std::string startServer() {
    const fs::path urlFile = folder_.path() / "server.url";
    server_.emplace(std::vector<std::string>{"--data", (folder_.path() / "server").string(), "--url-file", urlFile.string()},
                    folder_.path(), std::vector<std::string>{"TQN_SETTINGS_FILE=" + secrets_.string()}, TQN_DEMO_SERVER,
                    "server-");
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    std::string url;
    while (url.empty() && std::chrono::steady_clock::now() < deadline) {
      std::ifstream(urlFile) >> url;
      if (url.empty()) std::this_thread::sleep_for(50ms);
    }
    return url;
  }

  void startApp(const std::string& base) {
    const fs::path settings = folder_.path() / "app.settings";
    std::ofstream(settings) << "server.request = " << base << "\nserver.search = " << base
                            << "\nserver.advert = " << base << "\nserver.image = " << base << "/images"
                            << "\nserver.netTime = " << base << "/time\nbundle.allowsArbitraryLoads = true"
                            << "\nrequest.signingKey = road-request-key\nimage.fallbackKey = road-image-key\n";
    // SDL unloads a library at exit whose leaks no one can be named for;
    // the headless tests check the application's own.
    app_.emplace(std::vector<std::string>{"--data", (folder_.path() / "home").string()}, folder_.path(),
                 std::vector<std::string>{"TQN_SETTINGS_FILE=" + settings.string(), "SDL_RENDER_DRIVER=software",
                                          "ASAN_OPTIONS=detect_leaks=0"},
                 TQN_APP_BINARY, "app-");
  }

  void picture(const ui::ImagePtr& shot, const std::string& name) {
    ASSERT_TRUE(shot) << name;
    EXPECT_TRUE(XWindowDriver::save(*shot, pictures_ / (name + ".png"))) << name;
  }

  TempFolder folder_;
  fs::path secrets_;
  fs::path pictures_;
  std::optional<Process> server_;
  std::optional<Process> app_;
};

TEST_F(MainRoadWindowTest, AFirstLaunchToAPageOfAnAnswerThroughTheWindow) {
  const std::string base = startServer();
  ASSERT_FALSE(base.empty()) << "the demo server gave no address";
  startApp(base);
  XWindowDriver x(kScale);
  ASSERT_TRUE(x.waitForWindow(kWidth, kHeight));

  // 1. The guide of a first launch; three swipes and a tap on the last page.
  const auto first = ui::Image::fromFile(fs::path(TQN_ASSETS_DIR) / "guide_launch01.png");
  const auto last = ui::Image::fromFile(fs::path(TQN_ASSETS_DIR) / "guide_launch04.png");
  ASSERT_TRUE(first && last);
  auto shot = x.waitForPicture([&](const ui::Image& s) { return shows(s, *first); });
  ASSERT_TRUE(shot && shows(*shot, *first));
  picture(shot, "01-guide");
  for (int page = 0; page < 3; ++page) x.drag({280, 300}, {40, 300});
  shot = x.waitForPicture([&](const ui::Image& s) { return shows(s, *last); });
  ASSERT_TRUE(shot && shows(*shot, *last)) << "the fourth guide page did not come";
  x.tap({160, 300});
  shot = settled(x, *last);
  ASSERT_TRUE(shot);
  picture(shot, "02-tabs");

  // 2. The search tab: its title turns red in the bar.
  x.tap({120, 544});
  shot = x.waitForPicture([&](const ui::Image& s) { return redPixelsInTab(s, 1) > 20 && redPixelsInTab(s, 0) == 0; });
  ASSERT_TRUE(shot);
  EXPECT_GT(redPixelsInTab(*shot, 1), 20);
  EXPECT_EQ(redPixelsInTab(*shot, 0), 0);
  shot = settled(x, *shot);  // the recommendations arrive
  picture(shot, "03-search-tab");

  // 3. "输入条码": the demo catalogue's book code typed, the keyboard put away, "搜索".
  auto before = shot;
  x.tap({280, 104});
  shot = settled(x, *before);
  ASSERT_TRUE(shot);
  before = shot;
  x.tap({160, 142});
  shot = settled(x, *before);  // the keyboard is up: typing reaches the field
  ASSERT_TRUE(shot);
  x.type("9787111111111");
  before = x.waitForPicture([&](const ui::Image& s) { return difference(s, *shot, 60) > 0; });
  x.tap({160, 300});  // outside the field: the keyboard goes
  shot = settled(x, *before);
  ASSERT_TRUE(shot);
  picture(shot, "04-code-typed");
  EXPECT_TRUE(isSearchButton(shot->pixelAt(320, 930)));
  before = shot;
  x.tap({160, 465});
  shot = x.waitForPicture([&](const ui::Image& s) { return !isSearchButton(s.pixelAt(320, 930)); });
  ASSERT_TRUE(shot && !isSearchButton(shot->pixelAt(320, 930))) << "the code result did not open";
  shot = settled(x, *before);
  ASSERT_TRUE(shot);
  EXPECT_EQ(redPixelsInTab(*shot, 1), 0);  // a pushed screen hides the tab bar
  picture(shot, "05-code-result");

  // 4. The book's answer in the reader, then the next page.
  before = shot;
  x.tap({160, 130});
  shot = settled(x, *before);
  ASSERT_TRUE(shot);
  EXPECT_GT(difference(*shot, *before, 60), 0.1) << "the reader did not open";
  picture(shot, "06-reader");
  // The first reading's reminder over the page goes at a tap.
  x.tap({160, 300});
  std::this_thread::sleep_for(300ms);
  before = x.capture();
  ASSERT_TRUE(before);
  x.tap({300, 300});  // the right third
  shot = settled(x, *before);
  ASSERT_TRUE(shot);
  EXPECT_GT(difference(*shot, *before, 60), 0.05);
  picture(shot, "07-reader-next-page");

  // A clean exit that keeps the settings.
  app_->terminate();
  const auto outcome = app_->wait();
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->status, 0) << outcome->err;
  EXPECT_TRUE(fs::exists(folder_.path() / "home" / "Documents" / "TqnAppData.data"));
  server_->terminate();
  EXPECT_TRUE(server_->wait());
}

}  // namespace
