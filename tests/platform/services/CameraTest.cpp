#include <gtest/gtest.h>

#include <future>

#include "platform/foundation/MainQueue.h"
#include "platform/foundation/Settings.h"
#include "platform/services/Camera.h"
#include "platform/services/ImageOps.h"
#include "tests/peer/TempDir.h"

namespace {

using svc::CodeType;
using svc::MetadataObject;

// Draws an EAN-13 symbol from its digits' bar patterns: 3 pixels a module,
// with the quiet zones a scanner needs on either side.
fnd::Image drawEan13(const std::string& digits) {
  static const char* const kLeftOdd[] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                         "0110001", "0101111", "0111011", "0110111", "0001011"};
  static const char* const kParity[] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                        "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};
  auto right = [](int d) {
    std::string code = kLeftOdd[d];
    for (auto& c : code) c = c == '0' ? '1' : '0';
    return code;
  };
  std::string modules(11, '0');
  modules += "101";
  const int first = digits[0] - '0';
  for (int i = 1; i <= 6; ++i) {
    const int d = digits[static_cast<std::size_t>(i)] - '0';
    if (kParity[first][i - 1] == 'L') {
      modules += kLeftOdd[d];
    } else {
      auto code = right(d);
      modules += std::string(code.rbegin(), code.rend());
    }
  }
  modules += "01010";
  for (int i = 7; i <= 12; ++i) modules += right(digits[static_cast<std::size_t>(i)] - '0');
  modules += "101" + std::string(11, '0');

  constexpr int kModule = 3;
  constexpr int kHeight = 90;
  fnd::Image image;
  image.width = static_cast<int>(modules.size()) * kModule;
  image.height = kHeight;
  image.rgba.assign(static_cast<std::size_t>(image.width * image.height) * 4, 255);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (modules[static_cast<std::size_t>(x / kModule)] != '1') continue;
      auto* pixel = &image.rgba[static_cast<std::size_t>(y * image.width + x) * 4];
      pixel[0] = pixel[1] = pixel[2] = 0;
    }
  }
  return image;
}

std::string withCheckDigit(const std::string& twelve) {
  int sum = 0;
  for (std::size_t i = 0; i < twelve.size(); ++i) sum += (twelve[i] - '0') * (i % 2 == 0 ? 1 : 3);
  return twelve + static_cast<char>('0' + (10 - sum % 10) % 10);
}

class CameraTest : public ::testing::Test {
 protected:
  std::filesystem::path writeBarcode(const std::string& digits) {
    auto path = mDir.path() / "barcode.png";
    EXPECT_TRUE(svc::writePng(drawEan13(digits), path));
    return path;
  }

  fnd::ScopedMainQueue mMain;
  peer::TempDir mDir;
  std::vector<std::vector<MetadataObject>> mFrames;
};

TEST_F(CameraTest, FileCameraReadsTheDigitsOfABookBarcodeOnTheMainQueue) {
  const auto digits = withCheckDigit("978730102187");
  svc::FileCameraSource camera(writeBarcode(digits));
  camera.setMetadataTypes({CodeType::Ean13, CodeType::Ean8, CodeType::Code128});
  std::thread::id deliveredOn;
  camera.setMetadataHandler([&](const std::vector<MetadataObject>& codes) {
    deliveredOn = std::this_thread::get_id();
    mFrames.push_back(codes);
  });

  camera.startRunning();
  EXPECT_TRUE(mFrames.empty());  // nothing arrives before the main queue turns
  mMain->runUntilIdle();
  ASSERT_EQ(mFrames.size(), 1u);
  EXPECT_EQ(mFrames[0], (std::vector<MetadataObject>{{CodeType::Ean13, digits}}));
  EXPECT_EQ(deliveredOn, std::this_thread::get_id());
  ASSERT_TRUE(camera.previewFrame());

  // The code stays in view: every frame reports it again until the scan stops.
  ASSERT_TRUE(camera.readFrame());
  mMain->runUntilIdle();
  EXPECT_EQ(mFrames.size(), 2u);
  camera.readFrame();
  camera.stopRunning();  // a frame already on its way is dropped
  mMain->runUntilIdle();
  EXPECT_EQ(mFrames.size(), 2u);
}

TEST_F(CameraTest, NothingIsReportedWithoutAccessDeviceOrAskedType) {
  const auto path = writeBarcode(withCheckDigit("977100000000"));
  struct Case {
    const char* name;
    std::function<void(svc::LocalCameraSource&)> arrange;
  };
  const Case cases[] = {
      {"denied", [](auto& c) { c.setAuthorizationStatus(svc::AuthorizationStatus::Denied); }},
      {"restricted", [](auto& c) { c.setAuthorizationStatus(svc::AuthorizationStatus::Restricted); }},
      {"user refuses the prompt",
       [](auto& c) {
         c.setAuthorizationStatus(svc::AuthorizationStatus::NotDetermined);
         c.setAccessAnswer(false);
       }},
      {"no camera", [](auto& c) { c.setDevicePresent(false); }},
      {"type not asked for", [](auto& c) { c.setMetadataTypes({CodeType::Code128}); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    svc::FileCameraSource camera(path);
    camera.setMetadataTypes({CodeType::Ean13});
    int frames = 0;
    camera.setMetadataHandler([&](const auto&) { ++frames; });
    c.arrange(camera);
    camera.startRunning();
    camera.readFrame();
    mMain->runUntilIdle();
    EXPECT_EQ(frames, 0);
  }

  // Not yet asked, and the user allows it: the first start asks, then codes come.
  svc::FileCameraSource camera(path);
  camera.setAuthorizationStatus(svc::AuthorizationStatus::NotDetermined);
  camera.setMetadataTypes({CodeType::Ean13});
  int frames = 0;
  camera.setMetadataHandler([&](const auto&) { ++frames; });
  camera.startRunning();
  mMain->runUntilIdle();
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(camera.authorizationStatus(), svc::AuthorizationStatus::Authorized);
  EXPECT_EQ(camera.record().count("askUser"), 1u);
}

TEST_F(CameraTest, TorchAndFlashChangeOnlyUnderTheLock) {
  svc::ScriptedCameraSource camera;
  EXPECT_THROW(camera.setTorchMode(svc::TorchMode::On), std::logic_error);
  ASSERT_TRUE(camera.lockForConfiguration());
  camera.setTorchMode(svc::TorchMode::On);
  camera.setFlashMode(svc::TorchMode::On);
  camera.unlockForConfiguration();
  EXPECT_EQ(camera.torchMode(), svc::TorchMode::On);
  EXPECT_EQ(camera.flashMode(), svc::TorchMode::On);

  camera.setLockRefused(true);
  EXPECT_FALSE(camera.lockForConfiguration());

  svc::ScriptedCameraSource withoutTorch;
  withoutTorch.setTorchAndFlash(false, true);
  EXPECT_FALSE(withoutTorch.hasTorch());
  EXPECT_FALSE(withoutTorch.isTorchModeSupported(svc::TorchMode::On));
  ASSERT_TRUE(withoutTorch.lockForConfiguration());
  EXPECT_THROW(withoutTorch.setTorchMode(svc::TorchMode::On), std::logic_error);
  withoutTorch.setDevicePresent(false);
  EXPECT_FALSE(withoutTorch.hasFlash());
}

TEST_F(CameraTest, StillsArriveOnTheCameraThread) {
  auto picture = std::make_shared<fnd::Image>(drawEan13(withCheckDigit("978000000000")));
  svc::ScriptedCameraSource camera;
  camera.setStillImage(svc::StillImage{picture, svc::ImageOrientation::Right});

  std::promise<std::pair<std::thread::id, std::optional<svc::StillImage>>> beforeStart;
  camera.captureStillImage([&](auto still) { beforeStart.set_value({std::this_thread::get_id(), still}); });
  auto [thread, none] = beforeStart.get_future().get();
  EXPECT_FALSE(none);  // nothing is captured while the camera is stopped

  camera.startRunning();
  std::promise<std::pair<std::thread::id, std::optional<svc::StillImage>>> taken;
  camera.captureStillImage([&](auto still) { taken.set_value({std::this_thread::get_id(), still}); });
  auto [onThread, still] = taken.get_future().get();
  EXPECT_EQ(onThread, camera.captureThread().threadId());
  EXPECT_NE(onThread, std::this_thread::get_id());
  ASSERT_TRUE(still);
  EXPECT_EQ(still->image, picture);
  EXPECT_EQ(still->orientation, svc::ImageOrientation::Right);

  // A file camera's still is its picture at full size.
  const auto path = mDir.path() / "photo.png";
  ASSERT_TRUE(svc::writePng(*picture, path));
  svc::FileCameraSource file(path);
  file.startRunning();
  std::promise<std::optional<svc::StillImage>> fromFile;
  file.captureStillImage([&](auto s) { fromFile.set_value(s); });
  auto photo = fromFile.get_future().get();
  ASSERT_TRUE(photo);
  EXPECT_EQ(photo->image->width, picture->width);
  EXPECT_EQ(photo->image->rgba, picture->rgba);
}

}  // namespace

namespace {

TEST_F(CameraTest, TheApplicationsCameraComesFromTheSettings) {
  auto& settings = fnd::Settings::shared();
  settings.define("camera.picture", "");
  settings.define("camera.authorization", "authorized");

  auto none = svc::makeConfiguredCamera();
  EXPECT_FALSE(none->hasDevice());

  settings.set("camera.picture", writeBarcode(withCheckDigit("978123456789")).string());
  settings.set("camera.authorization", "restricted");
  auto file = svc::makeConfiguredCamera();
  EXPECT_TRUE(file->hasDevice());
  EXPECT_EQ(file->authorizationStatus(), svc::AuthorizationStatus::Restricted);
  settings.set("camera.picture", "");
  settings.set("camera.authorization", "authorized");
}

}  // namespace
