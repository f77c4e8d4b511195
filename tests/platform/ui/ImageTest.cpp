#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/MainQueue.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"

namespace image_test {

using namespace std::chrono_literals;
using ui::Canvas;
using ui::Color;
using ui::ContentMode;
using ui::Image;
using ui::ImagePtr;
using ui::Rect;
using ui::Size;

// Colours compared by their 8-bit values.
void expectColor(const Color& actual, const Color& expected, double tolerance = 2.0 / 255) {
  EXPECT_NEAR(actual.red, expected.red, tolerance);
  EXPECT_NEAR(actual.green, expected.green, tolerance);
  EXPECT_NEAR(actual.blue, expected.blue, tolerance);
  EXPECT_NEAR(actual.alpha, expected.alpha, tolerance);
}

const Color kRed = Color::hex(0xFF0000);
const Color kGreen = Color::hex(0x00FF00);
const Color kBlue = Color::hex(0x0000FF);

// A scratch folder removed afterwards.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ui-image-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

TEST(ContentModeTest, PlacesContentInTheBounds) {
  const Rect bounds{10, 20, 100, 50};
  const Size content{20, 10};
  struct Case {
    ContentMode mode;
    Rect expected;
  };
  const std::vector<Case> cases = {
      {ContentMode::ScaleToFill, bounds},
      {ContentMode::Redraw, bounds},
      {ContentMode::ScaleAspectFit, {10, 20, 100, 50}},
      {ContentMode::Center, {50, 40, 20, 10}},
      {ContentMode::Top, {50, 20, 20, 10}},
      {ContentMode::Bottom, {50, 60, 20, 10}},
      {ContentMode::Left, {10, 40, 20, 10}},
      {ContentMode::Right, {90, 40, 20, 10}},
      {ContentMode::TopLeft, {10, 20, 20, 10}},
      {ContentMode::TopRight, {90, 20, 20, 10}},
      {ContentMode::BottomLeft, {10, 60, 20, 10}},
      {ContentMode::BottomRight, {90, 60, 20, 10}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ui::contentRect(c.mode, content, bounds), c.expected) << static_cast<int>(c.mode);
  }
  // A tall picture: fit leaves bands at the sides, fill overflows top and bottom.
  EXPECT_EQ(ui::contentRect(ContentMode::ScaleAspectFit, {10, 20}, bounds), (Rect{47.5, 20, 25, 50}));
  EXPECT_EQ(ui::contentRect(ContentMode::ScaleAspectFill, {10, 20}, bounds), (Rect{10, -55, 100, 200}));
  // A picture larger than the view stays unscaled when centred.
  EXPECT_EQ(ui::contentRect(ContentMode::Center, {200, 100}, bounds), (Rect{-40, -5, 200, 100}));
}

TEST(ImageTest, ColourImagesHavePointSizesAtTheirScale) {
  auto one = Image::withColor(kRed);
  EXPECT_EQ(one->size(), (Size{1, 1}));
  EXPECT_EQ(one->pixelWidth(), 2);
  // Each side rounds up to a whole point.
  auto odd = Image::withColor(kBlue, {1.5, 2}, 3);
  EXPECT_EQ(odd->pixelWidth(), 6);
  EXPECT_EQ(odd->pixelHeight(), 6);
  expectColor(odd->pixelAt(5, 5), kBlue);
  expectColor(odd->pixelAt(6, 0), Color::clear());

  EXPECT_EQ(Image::fromPixels(2, 2, std::vector<std::uint8_t>(15)), nullptr);
  auto stretchy = Image::withColor(kRed, {20, 10})->stretchable(8, 4);
  EXPECT_EQ(stretchy->capInsets(), (ui::EdgeInsets{4, 8, 5, 11}));
}

// A 10 x 10 point picture at scale 2: red 4-point corners, blue edges, green middle.
ImagePtr ninePatch() {
  Canvas canvas({10, 10}, 2);
  canvas.fillRect({0, 0, 10, 10}, kBlue);
  canvas.fillRect({4, 4, 2, 2}, kGreen);
  for (auto [x, y] : {std::pair{0, 0}, {6, 0}, {0, 6}, {6, 6}})
    canvas.fillRect({x * 1.0, y * 1.0, 4, 4}, kRed);
  return canvas.makeImage();
}

TEST(ImageTest, CapInsetsKeepTheCornersUnscaled) {
  const auto plain = ninePatch();
  const auto capped = plain->withCapInsets({4, 4, 4, 4});
  Canvas stretched({40, 30}, 2), scaled({40, 30}, 2);
  stretched.drawImage(*capped, {0, 0, 40, 30});
  scaled.drawImage(*plain, {0, 0, 40, 30});

  // Corners keep 4 points; just past them the edges begin.
  expectColor(stretched.colorAt({3.5, 3.5}), kRed);
  expectColor(stretched.colorAt({36.5, 26.5}), kRed);
  expectColor(stretched.colorAt({5, 2}), kBlue);
  expectColor(stretched.colorAt({2, 5}), kBlue);
  expectColor(stretched.colorAt({20, 15}), kGreen);
  expectColor(stretched.colorAt({37, 15}), kBlue);
  // Without caps the corner is stretched with the rest.
  expectColor(scaled.colorAt({5, 2}), kRed);

  // A destination smaller than the caps shrinks them in proportion.
  Canvas small({4, 4}, 2);
  small.drawImage(*capped, {0, 0, 4, 4});
  expectColor(small.colorAt({0.5, 0.5}), kRed);
  expectColor(small.colorAt({3.5, 3.5}), kRed);
}

// A shrunk picture on whole device pixels is filtered once and copied after;
// what it shows is what the filter gives in place, and a new picture at the
// same place and size is never taken for the one before.
TEST(ImageTest, AShrunkPictureShowsWhatTheFilterGivesAndNeverAnEarlierOne) {
  auto picture = [](Color left, Color right) {
    Canvas source({120, 120}, 1);
    source.fillRect({0, 0, 120, 120}, left);
    source.fillRect({60, 0, 60, 120}, right);
    source.fillRect({20, 30, 7, 50}, kBlue);  // thinner than the shrink, so filtered
    return source.makeImage();
  };
  const auto first = picture(kRed, kGreen);
  const Rect dest{5, 5, 20, 20};
  Canvas kept({40, 40}, 2), direct({40, 40}, 2);
  for (int i = 0; i < 2; ++i) kept.drawImage(*first, dest);  // made, then copied
  // A skew too small to move a pixel keeps the part off the whole-pixel road.
  direct.concat({1, 1e-12, 0, 1, 0, 0});
  direct.drawImage(*first, dest);
  for (int y = 0; y < 80; ++y) {
    for (int x = 0; x < 80; ++x) expectColor(kept.pixelAt(x, y), direct.pixelAt(x, y));
  }
  expectColor(kept.colorAt({6, 24}), kRed);
  expectColor(kept.colorAt({24, 6}), kGreen);
  expectColor(kept.pixelAt(4, 4), Color::clear());  // nothing outside the destination

  const auto second = picture(kBlue, kBlue);
  Canvas again({40, 40}, 2);
  again.drawImage(*second, dest);
  expectColor(again.colorAt({6, 24}), kBlue);
}

// Off whole device pixels a shrunk picture is kept too, sampled over every
// pixel its destination touches: what it shows is what the filter gives in
// place, faded or not, over what lies under it, edges included. (The kept
// part is sampled from its own origin, so a filter phase may round the other
// way: a channel may differ by one step, as on whole pixels.)
TEST(ImageTest, AShrunkPictureOffWholePixelsShowsWhatTheFilterGivesInPlace) {
  Canvas source({120, 120}, 1);
  source.fillRect({0, 0, 120, 120}, kRed);
  source.fillRect({60, 0, 60, 120}, kGreen.withAlpha(0.7));
  source.fillRect({20, 30, 7, 50}, kBlue);
  const auto picture = source.makeImage();
  for (const Rect dest : {Rect{5.25, 5.5, 20.3, 19.7}, Rect{0.3, 2, 25, 17.25}, Rect{3, 4.75, 16.5, 16}}) {
    for (const double alpha : {1.0, 0.6}) {
      Canvas warm({40, 40}, 2), kept({40, 40}, 2), direct({40, 40}, 2);
      warm.drawImage(*picture, dest, alpha);  // made here, copied below
      for (Canvas* canvas : {&kept, &direct}) canvas->fillRect({0, 0, 40, 20}, kBlue.withAlpha(0.5));
      kept.drawImage(*picture, dest, alpha);
      // A skew too small to move a pixel keeps the part off the kept road.
      direct.concat({1, 1e-12, 0, 1, 0, 0});
      direct.drawImage(*picture, dest, alpha);
      int off = 0;
      for (int y = 0; y < kept.pixelHeight(); ++y) {
        for (int x = 0; x < kept.pixelWidth() * 4; ++x) {
          const int a = kept.data()[y * kept.stride() + x], b = direct.data()[y * direct.stride() + x];
          if (a != b) ++off;
          ASSERT_LE(std::abs(a - b), 1) << "byte " << x << " of row " << y << " at alpha " << alpha;
        }
      }
      EXPECT_LT(off, kept.pixelWidth() * 2) << "a column's worth at most";
      expectColor(kept.colorAt({dest.maxX() + 0.5, dest.y() + 2}), kBlue.withAlpha(0.5));  // nothing outside it
    }
  }
}

TEST(ImageTest, PngAndJpegRoundTrip) {
  TempDir dir;
  Canvas canvas({32, 16}, 2);
  canvas.fillRect({0, 0, 16, 16}, Color::hex(0xE04040));
  canvas.fillRect({16, 0, 16, 16}, Color::hex(0x2060C0));
  const auto image = canvas.makeImage();

  ASSERT_TRUE(ui::writeFile(dir.path() / "a.png", ui::encodePng(*image)));
  const auto png = Image::fromFile(dir.path() / "a.png", 2);
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(png->size(), (Size{32, 16}));
  EXPECT_EQ(png->rgba(), image->rgba());

  const auto good = ui::encodeJpeg(*image, 0.9);
  const auto poor = ui::encodeJpeg(*image, 0.1);
  ASSERT_FALSE(good.empty());
  EXPECT_LT(poor.size(), good.size());
  ASSERT_TRUE(ui::writeFile(dir.path() / "a.jpg", good));
  const auto jpeg = Image::fromFile(dir.path() / "a.jpg");
  ASSERT_NE(jpeg, nullptr);
  EXPECT_EQ(jpeg->pixelWidth(), 64);
  EXPECT_EQ(jpeg->pixelHeight(), 32);
  expectColor(jpeg->pixelAt(10, 16), Color::hex(0xE04040), 6.0 / 255);
  expectColor(jpeg->pixelAt(54, 16), Color::hex(0x2060C0), 6.0 / 255);

  // A canvas encodes what its picture encodes, opaque (its rows as they are)
  // or not, and in either effort.
  Canvas translucent({8, 8}, 1);
  translucent.fillRect({0, 0, 8, 4}, Color::hex(0x2060C0).withAlpha(0.5));
  for (const auto effort : {ui::PngEffort::Small, ui::PngEffort::Fast}) {
    for (const Canvas* drawn : {&canvas, &translucent}) {
      ASSERT_TRUE(ui::writeFile(dir.path() / "b.png", drawn->encodePng(effort)));
      const auto read = Image::fromFile(dir.path() / "b.png");
      ASSERT_NE(read, nullptr);
      EXPECT_EQ(read->rgba(), drawn->makeImage()->rgba());
    }
  }

  // Transparent pixels come out black, as a JPEG of a transparent picture does.
  Canvas clear({4, 4}, 1);
  ASSERT_TRUE(ui::writeFile(dir.path() / "c.jpg", clear.encodeJpeg(0.6)));
  expectColor(Image::fromFile(dir.path() / "c.jpg")->pixelAt(1, 1), Color::black(), 3.0 / 255);
}

// Pictures go into drawing and come out of a canvas a row at a time, opaque
// rows by a faster path: a row with one translucent pixel anywhere (its last
// of an odd width too) is still blended, and every byte comes back.
TEST(ImageTest, RowsOfMixedOpacityDrawAndComeBackExactly) {
  constexpr int kWidth = 37;
  std::vector<std::uint8_t> rgba;
  const auto put = [&rgba](int r, int g, int b, int a) {
    rgba.insert(rgba.end(), {std::uint8_t(r), std::uint8_t(g), std::uint8_t(b), std::uint8_t(a)});
  };
  for (int x = 0; x < kWidth; ++x) put(x * 7, 255 - x * 5, x * 3 % 256, 255);  // opaque
  for (int x = 0; x < kWidth; ++x) x == kWidth - 1 ? put(255, 0, 255, 128) : put(10, 20, 30, 255);
  for (int x = 0; x < kWidth; ++x) x == 3 ? put(0, 255, 0, 0) : put(200, 100, 50, 255);
  const auto picture = Image::fromPixels(kWidth, 3, rgba, 1);

  Canvas clear({kWidth, 3}, 1);
  clear.drawImage(*picture, {0, 0, kWidth, 3});
  std::vector<std::uint8_t> expected = rgba;
  expected[(2 * kWidth + 3) * 4 + 1] = 0;  // a transparent pixel keeps no colour
  EXPECT_EQ(clear.makeImage()->rgba(), expected);

  Canvas white({kWidth, 3}, 1);
  white.fillRect({0, 0, kWidth, 3}, Color::white());
  white.drawImage(*picture, {0, 0, kWidth, 3});
  const auto over = white.makeImage();
  expectColor(over->pixelAt(kWidth - 1, 1), Color::rgb(1, 127.0 / 255, 1));
  expectColor(over->pixelAt(3, 2), Color::white());
  expectColor(over->pixelAt(0, 2), Color::rgb(200.0 / 255, 100.0 / 255, 50.0 / 255));
}

// A fast PNG of a tall picture, read back: every row is where it was, from a
// canvas's own rows (opaque) and from a picture's.
TEST(ImageTest, AFastPngReadsBackWhole) {
  TempDir dir;
  Canvas tall({37, 301}, 1);
  for (int y = 0; y < 301; ++y) {
    tall.fillRect({0, static_cast<double>(y), 37, 1}, Color::hex(static_cast<std::uint32_t>(y * 0x010307) & 0xFFFFFF));
  }
  tall.fillRect({5, 100, 7, 150}, Color::hex(0x40A0E0).withAlpha(0.25));  // not opaque: the picture's path
  Canvas opaque({37, 301}, 1);
  opaque.fillRect({0, 0, 37, 301}, Color::white());
  opaque.drawImage(*tall.makeImage(), {0, 0, 37, 301});
  for (const Canvas* drawn : {&tall, &opaque}) {
    const auto picture = drawn->makeImage();
    for (const auto& bytes : {drawn->encodePng(ui::PngEffort::Fast), ui::encodePng(*picture, ui::PngEffort::Fast)}) {
      ASSERT_TRUE(ui::writeFile(dir.path() / "tall.png", bytes));
      const auto read = Image::fromFile(dir.path() / "tall.png");
      ASSERT_NE(read, nullptr);
      EXPECT_EQ(read->rgba(), picture->rgba());
    }
  }
}

TEST(ImageTest, OrientationTurnsWhatIsShown) {
  // Stored as red then blue, left to right.
  const auto stored = Image::fromPixels(2, 1, {255, 0, 0, 255, 0, 0, 255, 255});
  struct Case {
    ui::ImageOrientation orientation;
    Size shown;
    Color first;  // top left as shown
  };
  const std::vector<Case> cases = {
      {ui::ImageOrientation::Up, {2, 1}, kRed},          {ui::ImageOrientation::Down, {2, 1}, kBlue},
      {ui::ImageOrientation::UpMirrored, {2, 1}, kBlue}, {ui::ImageOrientation::Right, {1, 2}, kRed},
      {ui::ImageOrientation::Left, {1, 2}, kBlue},
  };
  for (const auto& c : cases) {
    const auto turned = stored->withOrientation(c.orientation);
    EXPECT_EQ(turned->size(), c.shown);
    const auto up = turned->upright();
    EXPECT_EQ(up->orientation(), ui::ImageOrientation::Up);
    expectColor(up->pixelAt(0, 0), c.first);
    Canvas canvas(c.shown, 1);
    canvas.drawImage(*turned, {{0, 0}, c.shown});
    expectColor(canvas.pixelAt(0, 0), c.first);
  }
  EXPECT_EQ(stored->upright(), stored);
}

TEST(CanvasTest, EllipseClipLeavesTheCornersClear) {
  Canvas canvas({40, 20}, 2);
  canvas.save();
  canvas.clipEllipse({0, 0, 40, 20});
  canvas.fillRect({0, 0, 40, 20}, kRed);
  canvas.restore();
  expectColor(canvas.colorAt({20, 10}), kRed);
  expectColor(canvas.colorAt({1, 1}), Color::clear());
  expectColor(canvas.colorAt({38, 18}), Color::clear());
  expectColor(canvas.colorAt({1, 10}), kRed);
  // The clip ended with restore().
  canvas.fillRect({0, 0, 2, 2}, kBlue);
  expectColor(canvas.colorAt({1, 1}), kBlue);
}

TEST(CanvasTest, ACanvasTooLargeForCairoIsEmpty) {
  Canvas huge({40000, 10}, 1);
  EXPECT_EQ(huge.pixelWidth(), 0);
  huge.fillRect({0, 0, 10, 10}, kRed);
  EXPECT_EQ(huge.makeImage(), nullptr);
  EXPECT_TRUE(huge.encodePng().empty());
  expectColor(huge.pixelAt(0, 0), Color::clear());
}

class NamedImageTest : public testing::Test {
 protected:
  NamedImageTest() {
    Canvas canvas({10, 10}, 2);
    canvas.fillRect({0, 0, 10, 10}, kGreen);
    canvas.writePng(dir_.path() / "box.png");
    std::ofstream(dir_.path() / "manifest") << "# name file size scale caps\n"
                                               "box      box.png  10x10  2\n"
                                               "button   box.png  10x10  2   3 4 3 4   # a stretchable one\n"
                                               "wrong    box.png  12x10  2\n"
                                               "missing  nope.png 10x10  2\n"
                                               "garbled  box.png\n";
    ui::setAssetDirectory(dir_.path());
  }
  ~NamedImageTest() override { ui::setAssetDirectory({}); }

  TempDir dir_;
};

TEST_F(NamedImageTest, LoadsAssetsFromTheManifest) {
  const auto box = Image::named("box");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->name(), "box");
  EXPECT_EQ(box->size(), (Size{10, 10}));
  EXPECT_EQ(box->scale(), 2);
  EXPECT_FALSE(box->isResizable());
  EXPECT_EQ(Image::named("box"), box);  // cached by name

  const auto button = Image::named("button");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->capInsets(), (ui::EdgeInsets{3, 4, 3, 4}));

  // A file whose pixels do not match its size, a missing file, a bad line, an unknown name.
  for (const char* name : {"wrong", "missing", "garbled", "unknown", ""})
    EXPECT_EQ(Image::named(name), nullptr) << name;
}

// An asset's pixels are read when it is first drawn where it shows, not when
// it is named: a page of a scroller out of sight costs nothing.
TEST_F(NamedImageTest, PixelsAreDecodedWhenFirstDrawnInSight) {
  const auto box = Image::named("box");
  ASSERT_NE(box, nullptr);
  Canvas canvas({20, 20}, 1);
  canvas.drawImage(*box, {25, 0, 10, 10});  // beyond the right edge
  canvas.save();
  canvas.clipRect({0, 0, 5, 5});
  canvas.drawImage(*box, {10, 10, 10, 10});  // outside the clip
  canvas.restore();
  expectColor(canvas.pixelAt(15, 15), Color::clear());
  // The file changes after those draws and before one in sight: the picture
  // drawn is the new one, so neither of them read the file.
  Canvas blue({10, 10}, 2);
  blue.fillRect({0, 0, 10, 10}, kBlue);
  blue.writePng(dir_.path() / "box.png");

  // Overlapping the canvas by a corner, and turned so that only its bounding
  // box would reach the canvas: both are drawn.
  canvas.drawImage(*box, {-8, -8, 10, 10});
  expectColor(canvas.pixelAt(1, 1), kBlue);
  canvas.save();
  canvas.translate(20, 10);
  canvas.concat(ui::AffineTransform::rotation(0.785398));
  canvas.drawImage(*box, {-3, -3, 6, 6});
  canvas.restore();
  expectColor(canvas.pixelAt(19, 10), kBlue);
  expectColor(box->pixelAt(0, 0), kBlue);
}

// An asset is drawn from pixels decoded straight for drawing; a picture of the
// same file from its straight bitmap: both give the same pixels, translucent
// ones included.
TEST_F(NamedImageTest, AnAssetDrawsWhatItsBitmapDraws) {
  Canvas shades({16, 4}, 1);
  for (int i = 0; i < 16; ++i) shades.fillRect({static_cast<double>(i), 0, 1, 4}, Color::hex(0xE08020).withAlpha(i / 15.0));
  shades.writePng(dir_.path() / "shades.png");
  std::ofstream(dir_.path() / "manifest", std::ios::app) << "shades  shades.png  16x4  1\n";
  ui::setAssetDirectory(dir_.path());
  const auto asset = Image::named("shades");
  const auto bitmap = Image::fromFile(dir_.path() / "shades.png");
  ASSERT_NE(asset, nullptr);
  ASSERT_NE(bitmap, nullptr);
  ASSERT_NE(asset->drawablePixels(), nullptr);
  for (const double scale : {1.0, 2.0}) {  // a pixel for a pixel, and filtered
    Canvas fromAsset({16, 4}, scale), fromBitmap({16, 4}, scale);
    for (Canvas* canvas : {&fromAsset, &fromBitmap}) canvas->fillRect({0, 0, 16, 4}, kBlue);
    fromAsset.drawImage(*asset, {0, 0, 16, 4});
    fromBitmap.drawImage(*bitmap, {0, 0, 16, 4});
    EXPECT_EQ(fromAsset.makeImage()->rgba(), fromBitmap.makeImage()->rgba()) << scale;
  }
}

// A file whose header is sound and whose pixels are not is a clear picture of
// its size: it was a valid asset when it was named.
TEST_F(NamedImageTest, AnAssetCutShortShowsClearAtItsSize) {
  const auto bytes = [&] {
    std::ifstream in(dir_.path() / "box.png", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }();
  std::ofstream(dir_.path() / "cut.png", std::ios::binary) << bytes.substr(0, 40);
  std::ofstream(dir_.path() / "manifest", std::ios::app) << "cut  cut.png  10x10  2\n";
  ui::setAssetDirectory(dir_.path());
  const auto cut = Image::named("cut");
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(cut->size(), (Size{10, 10}));
  ASSERT_EQ(cut->rgba().size(), 20u * 20u * 4u);
  expectColor(cut->pixelAt(3, 3), Color::clear());
  // Drawn, it leaves what lies under it.
  Canvas canvas({10, 10}, 2);
  canvas.fillRect({0, 0, 10, 10}, kGreen);
  canvas.drawImage(*cut, {0, 0, 10, 10});
  expectColor(canvas.colorAt({5, 5}), kGreen);
}

TEST(ProjectAssetsTest, LoadingFramesAndMarksAreShipped) {
  for (int i = 1; i <= 36; ++i) {
    const auto frame = Image::named(std::to_string(i));
    ASSERT_NE(frame, nullptr) << i;
    EXPECT_GT(frame->size().width, 0);
  }
  EXPECT_NE(Image::named("common_mb_success"), nullptr);
}

class ImageViewTest : public testing::Test {
 protected:
  fnd::ScopedMainQueue main_;
  std::vector<ImagePtr> frames_ = {Image::withColor(kRed), Image::withColor(kGreen), Image::withColor(kBlue)};
};

TEST_F(ImageViewTest, ShowsImageHighlightedImageAndSizes) {
  auto still = Image::withColor(kRed, {30, 20});
  ui::ImageView view(still, frames_[1]);
  EXPECT_EQ(view.frame(), (Rect{0, 0, 30, 20}));
  EXPECT_FALSE(view.isUserInteractionEnabled());
  EXPECT_EQ(view.displayedImage(), still);
  view.setHighlighted(true);
  EXPECT_EQ(view.displayedImage(), frames_[1]);
  EXPECT_EQ(view.sizeThatFits({}), (Size{1, 1}));
  EXPECT_EQ(ui::ImageView().sizeThatFits({5, 6}), (Size{5, 6}));
}

TEST_F(ImageViewTest, FramesCycleOnTheMainQueueClock) {
  ui::ImageView view;
  view.setImage(frames_[0]);
  view.startAnimating();  // no frames: nothing to run
  EXPECT_FALSE(view.isAnimating());

  view.setAnimationImages(frames_);
  view.setAnimationDuration(0.3);
  view.startAnimating();
  EXPECT_TRUE(view.isAnimating());
  EXPECT_EQ(view.displayedImage(), frames_[0]);
  main_->advance(100ms);
  EXPECT_EQ(view.displayedImage(), frames_[1]);
  main_->advance(250ms);  // 350 ms: the second cycle's first frame
  EXPECT_EQ(view.displayedImage(), frames_[0]);
  view.startAnimating();  // already running: keeps its phase
  main_->advance(100ms);
  EXPECT_EQ(view.displayedImage(), frames_[1]);
  view.stopAnimating();
  EXPECT_EQ(view.displayedImage(), frames_[0]);  // the still image again

  // A counted cycle runs out by itself.
  view.setAnimationRepeatCount(1);
  view.startAnimating();
  main_->advance(299ms);
  EXPECT_TRUE(view.isAnimating());
  EXPECT_EQ(view.displayedImage(), frames_[2]);
  main_->advance(1ms);
  EXPECT_FALSE(view.isAnimating());
  EXPECT_EQ(main_->pendingTimerCount(), 0u);  // the frame ticks stopped with it

  // Without a duration each frame shows 1/30 s.
  view.setAnimationRepeatCount(0);
  view.setAnimationDuration(0);
  view.startAnimating();
  main_->advance(34ms);
  EXPECT_EQ(view.displayedImage(), frames_[1]);
  EXPECT_GT(main_->pendingTimerCount(), 0u);  // ticking, so a shown window redraws
  view.stopAnimating();
  EXPECT_EQ(main_->pendingTimerCount(), 0u);
}

}  // namespace image_test
