// demo-server: the application's servers on 127.0.0.1 with a generated
// catalogue, for trying the application out (scripts/run starts it).
//
//   demo-server [--port N] [--data DIR] [--url-file FILE] [--adverts]
//
// Its keys and account are settings, read like the application's: from the
// file named by TQN_SETTINGS_FILE, then from TQN_SETTING_<NAME> variables
// (never from the command line, which other users of the machine can read).
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "platform/foundation/Settings.h"
#include "tools/demo-server/DemoServer.h"

namespace {

constexpr const char* kSigningKey = "request.signingKey";
constexpr const char* kImageKey = "image.signingKey";
// The key the translation route checks (the application's translate.apiKey).
constexpr const char* kTranslateKey = "translate.apiKey";
constexpr const char* kAccount = "demo.account";
constexpr const char* kPassword = "demo.password";

constexpr const char* kUsage =
    "usage: demo-server [--port N] [--data DIR] [--url-file FILE] [--adverts]\n"
    "\n"
    "  --port N         listen on 127.0.0.1:N (default: a free port)\n"
    "  --data DIR       keep the collected answers and signed-in devices under DIR/server\n"
    "                   (default: nothing is kept)\n"
    "  --url-file FILE  write the base URL to FILE once listening; removed at exit\n"
    "  --adverts        switch the adverts on: splashes and advert rows of the own advert server\n"
    "\n"
    "Settings, from the file named by TQN_SETTINGS_FILE or TQN_SETTING_<NAME> variables:\n"
    "  request.signingKey  the constant the request tokens are checked with (required)\n"
    "  image.signingKey    the key of the image signatures (required)\n"
    "  demo.account        the demo account (default \"demo\")\n"
    "  demo.password       its password (default: a new one, printed at start)\n"
    "\n"
    "It stops on SIGINT or SIGTERM.\n";

struct Flags {
  int port = 0;
  std::filesystem::path data;
  std::filesystem::path urlFile;
  bool adverts = false;
};

std::optional<Flags> parse(int argc, char** argv) {
  Flags flags;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--port" && hasValue) {
      const std::string value = argv[++i];
      char* end = nullptr;
      const long port = std::strtol(value.c_str(), &end, 10);
      if (value.empty() || *end != '\0' || port < 0 || port > 65535) return std::nullopt;
      flags.port = static_cast<int>(port);
    } else if (arg == "--data" && hasValue) {
      flags.data = argv[++i];
    } else if (arg == "--url-file" && hasValue) {
      flags.urlFile = argv[++i];
    } else if (arg == "--adverts") {
      flags.adverts = true;
    } else {
      return std::nullopt;
    }
  }
  return flags;
}

std::string newPassword() {
  std::random_device random;
  std::string password;
  for (int i = 0; i < 8; ++i) password += static_cast<char>('0' + random() % 10);
  return password;
}

// Renamed into place, so a reader never sees half a URL.
bool writeUrl(const std::filesystem::path& file, const std::string& url) {
  const std::string temporary = file.string() + ".new";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const std::string line = url + "\n";
  const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  ::close(fd);
  return written && std::rename(temporary.c_str(), file.c_str()) == 0;
}

}  // namespace

// The leak checker's note on fontconfig's caches comes with the text drawing
// of the platform library (platform/ui/TextMeasurer.cpp).

int main(int argc, char** argv) {
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    std::cout << kUsage;
    return 0;
  }
  const std::optional<Flags> flags = parse(argc, argv);
  if (!flags) {
    std::cerr << kUsage;
    return 2;
  }

  fnd::Settings& settings = fnd::Settings::shared();
  settings.define(kSigningKey, "", true);
  settings.define(kImageKey, "", true);
  settings.define(kAccount, "demo");
  settings.define(kPassword, "", true);
  settings.define(kTranslateKey, "", true);
  settings.loadOverrides();

  demo::Config config;
  config.signingKey = settings.value(kSigningKey);
  config.imageKey = settings.value(kImageKey);
  config.account = settings.value(kAccount);
  config.password = settings.hasValue(kPassword) ? settings.value(kPassword) : newPassword();
  config.translateKey = settings.hasValue(kTranslateKey) ? settings.value(kTranslateKey) : "";
  config.dataFolder = flags->data;
  config.port = flags->port;
  config.adverts = flags->adverts;

  // The server's threads start with these signals blocked, so that only the
  // wait below takes them.
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  sigaddset(&stops, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);

  std::optional<demo::DemoServer> server;
  try {
    server.emplace(config);
  } catch (const std::invalid_argument& e) {
    std::cerr << "demo-server: " << e.what() << " (see demo-server --help)\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "demo-server: " << e.what() << '\n';
    return 1;
  }

  if (!flags->urlFile.empty() && !writeUrl(flags->urlFile, server->baseUrl())) {
    std::cerr << "demo-server: cannot write " << flags->urlFile.string() << '\n';
    return 1;
  }
  std::cout << "demo-server: listening on " << server->baseUrl() << " (" << server->catalogue().books().size()
            << " books in " << server->catalogue().series().size() << " series)\n"
            << "demo-server: sign in with the account \"" << config.account << "\" and the password \""
            << config.password << "\"\n"
            << std::flush;

  int received = 0;
  sigwait(&stops, &received);
  server.reset();
  if (!flags->urlFile.empty()) {
    std::error_code ignored;
    std::filesystem::remove(flags->urlFile, ignored);
  }
  return 0;
}
