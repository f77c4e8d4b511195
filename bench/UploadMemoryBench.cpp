// Twenty camera photos (4032 x 3024) added to the page upload, as the camera
// hands them over one by one: the resident memory the screen holds
// afterwards (each photo saved as a 1024-wide JPEG in the upload folder, a
// thumbnail kept for its cell), beside holding the twenty decoded photos
// themselves, in the same run. The counter held_MB is the growth of the
// resident set over the run's start; the line after the table compares them.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/base/BaseViewController.h"
#include "features/uploads/UploadImagesViewController.h"
#include "models/book/ZoneAnswers.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/MainQueue.h"
#include "platform/ui/Image.h"

namespace {

constexpr int kPhotos = 20;
constexpr int kWidth = 4032;
constexpr int kHeight = 3024;

std::map<std::string, double>& figures() {
  static std::map<std::string, double> f;
  return f;
}

// The resident set now, in megabytes, after freed memory went back.
double residentMegabytes() {
  malloc_trim(0);
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// A camera photo: a gradient with some texture, so the JPEG is of a real size.
ui::ImagePtr cameraPhoto(int n) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kWidth) * kHeight * 4);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * kWidth + x) * 4];
      p[0] = static_cast<std::uint8_t>((x + n * 13) & 0xFF);
      p[1] = static_cast<std::uint8_t>((y ^ x) & 0xFF);
      p[2] = static_cast<std::uint8_t>((y + n * 29) & 0xFF);
      p[3] = 255;
    }
  }
  return ui::Image::fromPixels(kWidth, kHeight, std::move(rgba));
}

struct Folders {
  std::filesystem::path root = std::filesystem::temp_directory_path() / ("tqn-upload-bench-" + std::to_string(::getpid()));
  Folders() {
    std::filesystem::create_directories(root / "Upload");
    std::filesystem::create_directories(root / "tmp");
    fnd::AppFolders::setScratch(root / "tmp", root / "Upload");
  }
  ~Folders() {
    fnd::AppFolders::setScratch({}, {});
    std::filesystem::remove_all(root);
  }
};

void BM_PageUploadHoldsTwentyPhotos(benchmark::State& state) {
  for (auto _ : state) {
    fnd::ScopedMainQueue main;
    Folders folders;
    const double before = residentMegabytes();
    auto screen = std::make_shared<UploadImagesViewController>();
    auto answer = std::make_shared<ZoneSelfAnswer>();
    answer->setId(9001);
    screen->setModel(answer);
    screen->view();
    for (int i = 0; i < kPhotos; ++i) screen->takePhotoWidgetDidPitchOnImage(cameraPhoto(i));
    const double held = residentMegabytes() - before;
    state.counters["held_MB"] = held;
    state.counters["photos"] = static_cast<double>(screen->pages().size());
    figures()["upload"] = held;
    screen.reset();
  }
}
BENCHMARK(BM_PageUploadHoldsTwentyPhotos)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TwentyDecodedPhotosHeld(benchmark::State& state) {
  for (auto _ : state) {
    const double before = residentMegabytes();
    std::vector<ui::ImagePtr> photos;
    for (int i = 0; i < kPhotos; ++i) photos.push_back(cameraPhoto(i));
    const double held = residentMegabytes() - before;
    state.counters["held_MB"] = held;
    figures()["decoded"] = held;
  }
}
BENCHMARK(BM_TwentyDecodedPhotosHeld)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const auto& f = figures();
  if (f.count("upload") && f.count("decoded") && f.at("decoded") > 0) {
    std::printf("twenty 4032 x 3024 photos: the page upload holds %.1f MB, the decoded photos %.1f MB (%.3f of it)\n",
                f.at("upload"), f.at("decoded"), f.at("upload") / f.at("decoded"));
  }
  return 0;
}
