// The camera's live picture under a scan screen.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "platform/foundation/MainQueue.h"
#include "platform/ui/CameraPreviewView.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"

namespace camera_preview_test {

using namespace std::chrono_literals;
using ui::Color;
using ui::Rect;

std::shared_ptr<const fnd::Image> picture(int width, int height, std::uint8_t r, std::uint8_t g,
                                          std::uint8_t b) {
  auto image = std::make_shared<fnd::Image>();
  image->width = width;
  image->height = height;
  for (int i = 0; i < width * height; ++i) image->rgba.insert(image->rgba.end(), {r, g, b, 255});
  return image;
}

class CameraPreviewTest : public testing::Test {
 protected:
  CameraPreviewTest() {
    window_->setBackgroundColor(Color::white());
    camera_->startRunning();
    preview_->setSource(camera_);
  }
  Color at(double x, double y) {
    return ui::Renderer::render(*window_, 1)->pixelAt(static_cast<int>(x), static_cast<int>(y));
  }

  fnd::ScopedMainQueue main_;
  std::shared_ptr<ui::Window> window_ = std::make_shared<ui::Window>(Rect{0, 0, 100, 100});
  std::shared_ptr<svc::ScriptedCameraSource> camera_ = std::make_shared<svc::ScriptedCameraSource>();
  std::shared_ptr<ui::CameraPreviewView> preview_ =
      std::make_shared<ui::CameraPreviewView>(Rect{0, 0, 100, 100});
};

TEST_F(CameraPreviewTest, ShowsEachNewFrameOnTheNextTick) {
  window_->addSubview(preview_);
  EXPECT_EQ(at(50, 50), Color::white()) << "nothing before the first frame";

  camera_->showCodes({}, picture(100, 100, 255, 0, 0));
  const auto generation = ui::displayGeneration();
  main_->advance(ui::CameraPreviewView::kFrameInterval);
  EXPECT_NE(ui::displayGeneration(), generation) << "a new frame asks to be drawn";
  EXPECT_EQ(at(50, 50), Color::hex(0xFF0000));

  camera_->showCodes({}, picture(100, 100, 0, 255, 0));
  main_->advance(ui::CameraPreviewView::kFrameInterval);
  EXPECT_EQ(at(50, 50), Color::hex(0x00FF00));

  // The same frame again asks for nothing; off screen it stops looking.
  const auto still = ui::displayGeneration();
  main_->advance(ui::CameraPreviewView::kFrameInterval * 3);
  EXPECT_EQ(ui::displayGeneration(), still);
  preview_->removeFromSuperview();
  EXPECT_EQ(main_->pendingTimerCount(), 0u);
}

TEST_F(CameraPreviewTest, TheGravityFitsOrFillsThePicture) {
  window_->addSubview(preview_);
  camera_->showCodes({}, picture(40, 20, 0, 0, 255));  // twice as wide as high
  main_->advance(ui::CameraPreviewView::kFrameInterval);
  struct Case {
    ui::VideoGravity gravity;
    Color top, middle;
  };
  const Color blue = Color::hex(0x0000FF);
  for (const Case& c :
       {Case{ui::VideoGravity::ResizeAspect, Color::white(), blue},
        Case{ui::VideoGravity::ResizeAspectFill, blue, blue}, Case{ui::VideoGravity::Resize, blue, blue}}) {
    preview_->setVideoGravity(c.gravity);
    EXPECT_EQ(at(50, 5), c.top) << static_cast<int>(c.gravity);
    EXPECT_EQ(at(50, 50), c.middle) << static_cast<int>(c.gravity);
  }
  // Filling, the picture is cut at the sides, not drawn outside the view.
  preview_->setFrame({0, 0, 100, 50});
  preview_->setVideoGravity(ui::VideoGravity::ResizeAspectFill);
  EXPECT_EQ(preview_->pictureRect(), (Rect{0, 0, 100, 50}));
  preview_->setFrame({0, 0, 50, 50});
  EXPECT_EQ(preview_->pictureRect(), (Rect{-25, 0, 100, 50}));
  EXPECT_EQ(at(75, 25), Color::white());
}

}  // namespace camera_preview_test
