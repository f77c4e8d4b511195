// tqn: the application in a desktop window (or headless, drawing its first
// frames into pictures). See usage() for the options.

#include <atomic>
#include <chrono>
#include <csignal>
#include <ctime>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "app/AppDelegate.h"
#include "main/AppScreens.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/Settings.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Application.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FontWarmUp.h"
#include "platform/ui/Image.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "services/TqnServices.h"
#include "services/request/TqnNetTime.h"
#include "services/request/TqnServerConfig.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kLogLevelSetting = "log.level";

struct CommandLine {
  std::optional<fs::path> data;
  std::optional<std::string> server;
  double scale = 0;
  std::optional<fs::path> screenshots;
  bool headless = false;
  int frames = 1;
  int frameIntervalMs = 500;
  bool help = false;
};

void usage(std::ostream& out) {
  out << "usage: tqn [options]\n"
         "\n"
         "Starts the application in a window (320 x 568 points).\n"
         "\n"
         "  --data DIR             the data folder (settings, database, pictures);\n"
         "                         default $TQN_HOME, else ~/.local/share/tqn\n"
         "  --server URL           the servers' base URL (requests, search, adverts,\n"
         "                         images; network time at URL/time); plain http:// is\n"
         "                         allowed for this run\n"
         "  --scale N              window pixels per point (default 2)\n"
         "  --screenshots DIR      saves the first frames as DIR/frame-000.png, ...\n"
         "  --frames N             how many frames --screenshots saves (default 1)\n"
         "  --frame-interval MS    between the saved frames (default 500)\n"
         "  --headless             no window: the frames are only drawn into the\n"
         "                         pictures, and the application ends after the last\n"
         "  --headless-frames DIR  the same as --headless --screenshots DIR\n"
         "  --help                 this text\n"
         "\n"
         "Other settings (keys included) come from the file named by TQN_SETTINGS_FILE\n"
         "and from TQN_SETTING_<NAME> variables; log.level = debug shows the\n"
         "developer's traces on standard error too.\n";
}

std::optional<int> positive(std::string_view text) {
  try {
    std::size_t used = 0;
    const int value = std::stoi(std::string(text), &used);
    if (used != text.size() || value <= 0) return std::nullopt;
    return value;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Fails with a message for a bad command line.
std::optional<CommandLine> parse(int argc, char** argv, std::string& error) {
  CommandLine line;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= argc) {
        error = std::string(arg) + " needs a value";
        return std::nullopt;
      }
      return std::string(argv[++i]);
    };
    if (arg == "--help" || arg == "-h") {
      line.help = true;
    } else if (arg == "--data") {
      const auto v = value();
      if (!v) return std::nullopt;
      line.data = *v;
    } else if (arg == "--server") {
      const auto v = value();
      if (!v) return std::nullopt;
      if (v->rfind("http://", 0) != 0 && v->rfind("https://", 0) != 0) {
        error = "--server takes an http:// or https:// URL";
        return std::nullopt;
      }
      line.server = v->back() == '/' ? v->substr(0, v->size() - 1) : *v;
    } else if (arg == "--scale") {
      const auto v = value();
      if (!v) return std::nullopt;
      try {
        line.scale = std::stod(*v);
      } catch (const std::exception&) {
        line.scale = 0;
      }
      if (!(line.scale > 0 && line.scale <= 8)) {
        error = "--scale takes a number above 0 and at most 8";
        return std::nullopt;
      }
    } else if (arg == "--screenshots" || arg == "--headless-frames") {
      const auto v = value();
      if (!v) return std::nullopt;
      line.screenshots = *v;
      if (arg == "--headless-frames") line.headless = true;
    } else if (arg == "--headless") {
      line.headless = true;
    } else if (arg == "--frames" || arg == "--frame-interval") {
      const auto v = value();
      if (!v) return std::nullopt;
      const auto n = positive(*v);
      if (!n) {
        error = std::string(arg) + " takes a whole number above 0";
        return std::nullopt;
      }
      (arg == "--frames" ? line.frames : line.frameIntervalMs) = *n;
    } else {
      error = "unknown option " + std::string(arg);
      return std::nullopt;
    }
  }
  if (line.headless && !line.screenshots) {
    error = "--headless needs --screenshots DIR";
    return std::nullopt;
  }
  return line;
}

// Why no file can be made in `dir` ("is not writable"); empty when one can.
std::string unwritable(const fs::path& dir) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return "cannot be made";
  std::string probe = (dir / ".write-check-XXXXXX").string();
  const int fd = ::mkstemp(probe.data());
  if (fd < 0) return std::string("is not writable (") + std::strerror(errno) + ")";
  ::close(fd);
  ::unlink(probe.c_str());
  return {};
}

// The servers of this run, as settings: no code path knows where they are.
void pointAtServer(fnd::Settings& settings, const std::string& base) {
  settings.set(TqnServerConfig::kRequestServerSetting, base);
  settings.set(TqnServerConfig::kSearchServerSetting, base);
  settings.set(TqnServerConfig::kAdvertServerSetting, base);
  settings.set(TqnServerConfig::kImageServerSetting, base);
  settings.set(TqnNetTime::kUrlSetting, base + "/time");
  settings.set(fnd::Bundle::kAllowsArbitraryLoadsSetting, base.rfind("http://", 0) == 0 ? "true" : "false");
}

// The first frames as pictures, counted from 0.
class FrameWriter {
 public:
  FrameWriter(fs::path folder, int frames, double scale) : folder_(std::move(folder)), frames_(frames), scale_(scale) {}

  bool done() const { return written_ >= frames_; }
  // Draws the key window into the next picture; false when it cannot.
  bool write() {
    const auto window = ui::Application::shared().keyWindow();
    if (!window || done()) return false;
    char name[32];
    std::snprintf(name, sizeof name, "frame-%03d.png", written_);
    const fs::path path = folder_ / name;
    // Whole pictures only: a reader that sees the name sees all of it. They
    // are not flushed to the disk, though: a picture lost with the machine is
    // taken again, and the first one should not wait for the disk.
    const fs::path part = path.string() + ".part";
    const ui::Size size = window->bounds().size;
    if (!canvas_ || canvas_->size() != size) canvas_ = std::make_unique<ui::Canvas>(size, scale_);
    ui::Renderer::renderInto(*window, *canvas_);
    // Encoded for speed: a frame is looked at, compared, or thrown away.
    const auto png = canvas_->encodePng(ui::PngEffort::Fast);
    bool written = false;
    if (!png.empty()) {
      std::ofstream out(part, std::ios::binary | std::ios::trunc);
      written = out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size())) &&
                (out.close(), !out.fail());
    }
    std::error_code ec;
    if (!written || (fs::rename(part, path, ec), ec)) {
      std::cerr << "tqn: cannot write " << path.string() << '\n';
      failed_ = true;
      return false;
    }
    ++written_;
    return true;
  }
  bool failed() const { return failed_; }

 private:
  fs::path folder_;
  int frames_;
  double scale_;
  int written_ = 0;
  bool failed_ = false;
  std::unique_ptr<ui::Canvas> canvas_;
};

std::atomic<bool> gStopRequested{false};
void onStopSignal(int) { gStopRequested = true; }

int runHeadless(fnd::MainQueue& queue, FrameWriter& frames, int intervalMs) {
  queue.runUntilIdle();
  frames.write();
  if (!frames.done() && !frames.failed()) {
    fnd::TimerHandle timer;
    timer = queue.postRepeating(fnd::Duration{intervalMs}, [&] {
      if (!frames.write() || frames.done() || gStopRequested) {
        timer.cancel();
        queue.quit();
      }
    });
    queue.run();
  }
  return frames.failed() ? 1 : 0;
}

int runWindow(ui::Shell& shell, std::optional<FrameWriter>& frames) {
  // A minimised window is an application in the background; shown again, it
  // becomes active.
  shell.setMinimisedHandler([](bool minimised) {
    if (minimised) {
      fnd::postToMain([] { ui::Application::shared().simulateEnterBackground(); });
    } else {
      fnd::postToMain([] { ui::Application::shared().simulateBecomeActive(); });
    }
  });
  int seen = 0;
  while (!gStopRequested && shell.pump(std::chrono::milliseconds(200))) {
    if (frames && !frames->done() && shell.framesDrawn() > seen) {
      seen = shell.framesDrawn();
      frames->write();
    }
  }
  return frames && frames->failed() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const auto line = parse(argc, argv, error);
  if (!line) {
    std::cerr << "tqn: " << error << "\n\n";
    usage(std::cerr);
    return 2;
  }
  if (line->help) {
    usage(std::cout);
    return 0;
  }
  // Everything the application writes goes under the data folder.
  if (line->data) {
    if (!fnd::makePrivateDirectories(*line->data)) {
      std::cerr << "tqn: cannot make the data folder " << line->data->string() << '\n';
      return 1;
    }
    ::setenv("TQN_HOME", fs::absolute(*line->data).c_str(), 1);
  }
  // A folder that takes no files would let the whole run go unsaved, unseen.
  const fs::path documents = fnd::AppFolders::documents();
  if (const std::string problem = unwritable(documents); !problem.empty()) {
    std::cerr << "tqn: cannot save into the data folder: " << documents.string() << " " << problem << '\n';
    return 1;
  }
  std::optional<FrameWriter> frames;
  if (line->screenshots) {
    std::error_code ec;
    fs::create_directories(*line->screenshots, ec);
    if (!fs::is_directory(*line->screenshots)) {
      std::cerr << "tqn: cannot make the folder " << line->screenshots->string() << '\n';
      return 1;
    }
    frames.emplace(*line->screenshots, line->frames, line->scale > 0 ? line->scale : ui::Screen::scale());
  }

  fnd::Settings& settings = fnd::Settings::shared();
  settings.loadOverrides();
  // Traces (debug lines) stay off the terminal unless asked for.
  settings.define(kLogLevelSetting, "info");
  if (const auto level = fnd::logLevelNamed(settings.value(kLogLevelSetting))) {
    fnd::setStderrLogLevel(*level);
  } else {
    std::cerr << "tqn: " << kLogLevelSetting << " takes debug, info, warning or error; info it is\n";
  }
  TqnServerConfig::defineSettings(settings);
  fnd::Bundle bundle(settings);
  if (line->server) pointAtServer(settings, *line->server);

  std::signal(SIGINT, onStopSignal);
  std::signal(SIGTERM, onStopSignal);

  // The main queue on the wall clock, this thread its main thread.
  const auto queue = fnd::MainQueue::main();
  std::optional<ui::Shell> shell;
  if (!line->headless) {
    ui::ShellOptions options;
    options.scale = line->scale;
    try {
      shell.emplace(options);
    } catch (const std::exception& e) {
      std::cerr << "tqn: no window can be opened here (" << e.what()
                << "); without a display, try: tqn --headless-frames DIR\n";
      return 1;
    }
  }
  // The fonts get ready beside the rest of the launch; the first text drawn
  // waits for them. Only once the window system is up: starting it may fork a
  // helper (the session bus's launcher when no bus is set), and a child forked
  // while another thread holds an allocator lock hangs before it can run
  // anything, and the launch with it.
  ui::prepareFonts();
  ui::Renderer::setStatusBarHook([](const ui::Window& window, ui::Canvas& canvas) {
    const auto& application = ui::Application::shared();
    if (application.isStatusBarHidden()) return;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char time[8] = "";
    if (localtime_r(&now, &local)) std::strftime(time, sizeof time, "%H:%M", &local);
    ui::Renderer::drawStatusBar(canvas, window.bounds().width(), time,
                                application.statusBarStyle() == ui::StatusBarStyle::LightContent);
  });

  AppScreens::registerScreens();
  AppScreens::installServices();
  auto& application = ui::Application::shared();
  auto delegate = std::make_shared<AppDelegate>();
  application.setDelegate(delegate);
  // The platform layer's launch: didFinishLaunching, then active.
  application.simulateLaunch();

  const int status = shell ? runWindow(*shell, frames) : runHeadless(*queue, *frames, line->frameIntervalMs);

  application.simulateTerminate();
  queue->runUntilIdle();
  TqnServices::stop();
  // The interface and the delegate go while the process's services they
  // use on their way out are still there.
  application.setDelegate(nullptr);
  delegate.reset();
  ui::Application::setShared(nullptr);
  return status;
}
