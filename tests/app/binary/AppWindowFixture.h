#pragma once

// The application's binary against the demo server on a virtual display,
// driven through its window as a person drives it: pointer and key events
// the X server makes itself (XTest), and pictures of what the window shows,
// read back from the server. Shared by the window walks. The tests wait for
// other processes, so they look at the window every few milliseconds until
// what they expect is there, within a bound.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/Image.h"
#include "tests/app/binary/BinaryProcess.h"
#include "tests/app/binary/ProcessWindow.h"
#include "tests/platform/shell/FakePointer.h"
#include "tests/support/BuildFolder.h"
#include "tests/support/Screenshots.h"

namespace windowtest {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kGuidePages = 4;
using binarytest::Process;
using binarytest::TempFolder;
using Picture = std::shared_ptr<const ui::Image>;

constexpr std::chrono::milliseconds kPatience = 30s;
constexpr std::chrono::milliseconds kFirstFramePatience = 90s;

inline std::string randomHex(int bytes) {
  std::random_device random;
  static const char* digits = "0123456789abcdef";
  std::string text;
  for (int i = 0; i < bytes; ++i) {
    const auto b = random();
    text += digits[(b >> 4) & 15];
    text += digits[b & 15];
  }
  return text;
}

inline void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path);
  out << text;
}

inline double distance(const ui::Color& a, const ui::Color& b) {
  return std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue);
}

struct PixelRect {
  int x, y, width, height;
};
// Where the reader's pages show between its bars, in window pixels.
constexpr PixelRect kPageArea{40, 320, 560, 700};
// A tab root's top bar (below the status bar) and its tab bar, in window
// pixels (the window is 320 x 568 points at scale 2).
constexpr PixelRect kTopBar{0, 40, 640, 88};
constexpr PixelRect kTabBar{0, 1040, 640, 96};

// The share of a grid of points where `shot` and `other` differ: over the
// window below the status bar, or every fourth pixel of `area`.
inline double difference(const ui::Image& shot, const ui::Image& other) {
  int differ = 0, all = 0;
  for (int y = 60; y < 1136; y += 37) {
    for (int x = 5; x < 640; x += 29) {
      ++all;
      differ += distance(shot.pixelAt(x, y), other.pixelAt(x, y)) > 0.05 ? 1 : 0;
    }
  }
  return static_cast<double>(differ) / all;
}
inline double difference(const ui::Image& shot, const ui::Image& other, const PixelRect& area) {
  int differ = 0, all = 0;
  for (int y = area.y; y < area.y + area.height; y += 4) {
    for (int x = area.x; x < area.x + area.width; x += 4) {
      ++all;
      differ += distance(shot.pixelAt(x, y), other.pixelAt(x, y)) > 0.05 ? 1 : 0;
    }
  }
  return all > 0 ? static_cast<double>(differ) / all : 1;
}

// The mean brightness (0 black .. 1 white) of `area`, from every fourth pixel.
inline double brightness(const ui::Image& shot, const PixelRect& area) {
  double sum = 0;
  int all = 0;
  for (int y = area.y; y < area.y + area.height; y += 4) {
    for (int x = area.x; x < area.x + area.width; x += 4) {
      const auto c = shot.pixelAt(x, y);
      sum += (c.red + c.green + c.blue) / 3;
      ++all;
    }
  }
  return all > 0 ? sum / all : 0;
}

// The number the reader's page strip marks (the red box behind it), counting
// from 1; 0 without a marked one. The strip's numbers start at 130 pixels
// and stand 68 apart; the first of them is boxed in red when marked.
inline int markedPage(const ui::Image& shot) {
  constexpr int kRow = 150, kFirst = 130, kStep = 68;
  for (int x = kFirst - 12; x < shot.pixelWidth(); ++x) {
    const auto c = shot.pixelAt(x, kRow);
    if (c.red > 0.8 && c.green < 0.5 && c.blue < 0.5) return 1 + (x - kFirst + kStep / 2) / kStep;
  }
  return 0;
}

// Whether the status bar's dark clock and battery are over the top 20 points.
inline bool statusBarShown(const ui::Image& shot) {
  for (int y = 0; y < 40; y += 2) {
    for (int x = 0; x < shot.pixelWidth(); x += 2) {
      const auto c = shot.pixelAt(x, y);
      if (c.red + c.green + c.blue < 0.9) return true;
    }
  }
  return false;
}

// A picture of the assets, as the window shows it.
inline Picture asset(const std::string& name) {
  return ui::Image::fromFile(ui::testing::inBuildFolder(TQN_ASSETS_DIR) / (name + ".png"));
}

// The demo server on a free port with this run's keys, and the application's
// settings pointing at it; the application starts when a test says so.
inline Picture guidePage(int n) { return asset("guide_launch0" + std::to_string(n)); }

class AppWindowFixture : public testing::Test {
 protected:
  void SetUp() override {
    // The keys of this run, shared by the server and the application as
    // scripts/run shares them: through settings files only this user reads.
    const fs::path data = folder_.path() / "data";
    fs::create_directories(data);
    fs::permissions(data, fs::perms::owner_all);
    const fs::path secrets = data / "secrets.settings";
    requestKey_ = randomHex(16);
    imageKey_ = randomHex(16);
    password_ = randomHex(4);
    writeFile(secrets, "request.signingKey = " + requestKey_ + "\nimage.signingKey = " + imageKey_ +
                           "\ndemo.account = demo\ndemo.password = " + password_ + "\n");
    const fs::path urlFile = data / "server.url";
    server_.emplace(ui::testing::inBuildFolder(TQN_DEMO_SERVER_BINARY),
                    std::vector<std::string>{"--data", data.string(), "--url-file", urlFile.string()},
                    folder_.path() / "demo-server",
                    std::vector<std::string>{"TQN_SETTINGS_FILE=" + secrets.string()});
    ASSERT_TRUE(server_->started());
    ASSERT_TRUE(waitFor([&] { return fs::exists(urlFile) && fs::file_size(urlFile) > 0; })) << server_->err();
    serverUrl_ = binarytest::readFile(urlFile);
    while (!serverUrl_.empty() && (serverUrl_.back() == '\n' || serverUrl_.back() == '\r')) serverUrl_.pop_back();
    settings_ = data / "app.settings";
    pointAppAt(serverUrl_);
  }

  void TearDown() override {
    if (app_ && app_->started()) stopApp();
    if (server_ && server_->started()) {
      server_->terminate();
      EXPECT_TRUE(server_->wait());
    }
  }

  // The application's settings: every server at `base`, signed with this run's keys.
  void pointAppAt(const std::string& base) {
    writeFile(settings_, "server.request = " + base + "\nserver.search = " + base + "\nserver.advert = " + base +
                             "\nserver.image = " + base + "/images\nserver.netTime = " + base +
                             "/time\nbundle.allowsArbitraryLoads = true\nrequest.signingKey = " + requestKey_ +
                             "\nimage.signingKey = " + imageKey_ + "\nimage.fallbackKey = " + imageKey_ + "\n");
  }

  fs::path home() const { return folder_.path() / "data" / "home"; }

  // The application on this run's data folder, and its window found.
  void startApp() {
    launchApp({});
    ASSERT_TRUE(app_->started());
    ASSERT_TRUE(windows_.connected()) << "no X display";
    window_ = 0;
    ASSERT_TRUE(waitFor([&] { return (window_ = windows_.find(app_->pid())) != 0; }))
        << "tqn showed no window: " << app_->err();
    pointer_ = std::make_unique<FakePointer>(FakePointer::XWindow{window_});
    ASSERT_TRUE(pointer_->usable()) << pointer_->problem();
  }
  // Only the process, with `extraEnv` over the environment (no window looked for).
  void launchApp(std::vector<std::string> extraEnv) {
    // SDL loads the session bus library at run time and unloads it as it
    // quits; the leak check could not name what it keeps (the headless test
    // checks the application's own leaks on the same code).
    std::vector<std::string> env{"TQN_SETTINGS_FILE=" + settings_.string(), "SDL_RENDER_DRIVER=software",
                                 "ASAN_OPTIONS=detect_leaks=0"};
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    app_.emplace(ui::testing::inBuildFolder(TQN_APP_BINARY),
                 std::vector<std::string>{"--data", home().string()},
                 folder_.path() / ("tqn-" + std::to_string(++launches_)), std::move(env));
  }

  // Ends the application as the desktop does (SIGTERM): cleanly, status 0.
  void stopApp() {
    pointer_.reset();
    app_->terminate();
    const auto result = app_->wait();
    app_.reset();
    ASSERT_TRUE(result) << "tqn did not end when told to";
    EXPECT_EQ(result->status, 0) << result->err;
  }

  // Asks `done` every 20 ms, at most `patience`; false when the application ended.
  bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds patience = kPatience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      if (app_ && app_->wait(0ms)) return false;
      std::this_thread::sleep_for(20ms);
    }
    return true;
  }

  // What the window shows now. The toolkit may put its first window away
  // for another as it starts drawing: then the application's viewable
  // window is looked for again, and the pointer follows it.
  Picture shot() {
    if (auto picture = windows_.capture(window_)) return picture;
    const unsigned long now = app_ ? windows_.find(app_->pid()) : 0;
    if (now == 0 || now == window_) return nullptr;
    window_ = now;
    pointer_ = std::make_unique<FakePointer>(FakePointer::XWindow{window_});
    return windows_.capture(window_);
  }

  // Waits until the window shows `picture` (nearly every point alike).
  bool waitForPicture(const Picture& picture, std::chrono::milliseconds patience = kPatience) {
    return waitFor(
        [&] {
          const auto now = shot();
          return now && difference(*now, *picture) < 0.02;
        },
        patience);
  }

  // Waits until the window shows the same thing twice, 300 ms apart, and
  // that differs from `before` at `change` of the points at least; returns it.
  Picture waitForNewSteadyPicture(const Picture& before, double change = 0.2) {
    Picture last;
    Picture steady;
    waitFor([&] {
      const auto now = shot();
      if (!now || difference(*now, *before) < change) return false;
      if (last && difference(*now, *last) == 0) {
        steady = now;
        return true;
      }
      last = now;
      std::this_thread::sleep_for(280ms);
      return false;
    });
    return steady;
  }

  // A tap, then what the window settles on once it changed from `before`.
  Picture tapForNew(int x, int y, const Picture& before, double change = 0.2) {
    tap(x, y);
    return waitForNewSteadyPicture(before, change);
  }
  // A drag in `steps` moves `stepMs` apart, after holding still `holdMs`.
  void drag(int fromX, int fromY, int toX, int toY, int steps, unsigned long stepMs, unsigned long holdMs = 0) {
    pointer_->moveTo(fromX, fromY);
    pointer_->press(30);
    for (int i = 1; i <= steps; ++i) {
      pointer_->moveTo(fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps,
                       i == 1 ? holdMs + stepMs : stepMs);
    }
    pointer_->release(20);
    pointer_->send();
  }
  // Wheel clicks at a window point, with the Control key held when `control`.
  void wheel(int x, int y, int notches, bool control = false) {
    pointer_->moveTo(x, y);
    if (control) pointer_->keyDown("Control_L", 20);
    pointer_->wheel(notches, 30);
    if (control) pointer_->keyUp("Control_L", 30);
    pointer_->send();
  }

  // A first launch's guide, swiped through to the tabs; the tabs as they settled.
  Picture passGuide() {
    const auto first = guidePage(1);
    EXPECT_TRUE(first);
    if (!first || !waitForPicture(first, kFirstFramePatience)) return nullptr;
    for (int page = 2; page <= kGuidePages; ++page) {
      swipeLeft();
      if (!waitForPicture(guidePage(page))) return nullptr;
    }
    const auto last = shot();
    tap(320, 700);
    return waitForNewSteadyPicture(last);
  }

  // Taps (x, y), then waits for what the tap changed to settle; null when
  // nothing changed (see waitForNewSteadyPicture).
  Picture tapAndSettle(int x, int y) {
    const auto before = shot();
    if (!before) return nullptr;
    tap(x, y);
    return waitForNewSteadyPicture(before);
  }

  // Window positions in pixels (the window is 320 x 568 points at scale 2).
  void swipeLeft() {
    pointer_->moveTo(560, 700);
    pointer_->press(30);
    for (int x = 520; x >= 80; x -= 40) pointer_->moveTo(x, 700, 15);
    pointer_->release(20);
    pointer_->send();
  }
  void tap(int x, int y) {
    pointer_->moveTo(x, y);
    pointer_->press(30);
    pointer_->release(80);
    pointer_->send();
  }

  static void save(const Picture& picture, const std::string& name) {
    ASSERT_TRUE(picture);
    const auto bytes = ui::encodePng(*picture);
    std::ofstream out(ui::testing::screenshotPath(name + ".png"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    EXPECT_TRUE(out.good()) << name;
  }

  TempFolder folder_;
  fs::path settings_;
  std::string serverUrl_;
  std::string requestKey_, imageKey_, password_;
  int launches_ = 0;
  std::optional<Process> server_;
  std::optional<Process> app_;
  ProcessWindow windows_;
  unsigned long window_ = 0;
  std::unique_ptr<FakePointer> pointer_;
};

}  // namespace windowtest
