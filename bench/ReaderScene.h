#pragma once

// The reader view of a 50-page answer on a 320 x 568 window at scale 2 with
// decoded page pictures (640 x 1136 pixels, as the image server sends a
// page), and one page turn: a scroll to the page, the page views'
// placement, the reader's layout and a full draw.

#include <memory>
#include <string>
#include <vector>

#include "features/reader/RVX_ReaderView.h"
#include "platform/foundation/MainQueue.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"

namespace benchreader {

inline constexpr int kPages = 50;

inline std::vector<std::string> pageUrls() {
  std::vector<std::string> urls;
  for (int i = 1; i <= kPages; ++i) urls.push_back("http://img.bench.example/zone/answer/p" + std::to_string(i) + ".png");
  return urls;
}

inline ui::ImagePtr pagePicture(int index) {
  const double shade = static_cast<double>(index % 10) / 10;
  return ui::Image::withColor(ui::Color::rgb(0.9, 0.9 - shade / 4, 0.8), {320, 568}, 2);
}

struct Scene {
  fnd::ScopedMainQueue main;
  std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Rect{0, 0, 320, 568});
  std::shared_ptr<RVX_ReaderView> reader = RVX_ReaderView::create({0, 0, 320, 568});
  std::vector<ui::ImagePtr> pictures;

  Scene() {
    window->setBackgroundColor(ui::Color::white());
    window->addSubview(reader);
    auto answer = std::make_shared<ZoneSelfAnswer>();
    answer->setId(1);
    answer->setBookName("数学 七年级 上册");
    reader->setModel(answer);
    reader->setDataSource(pageUrls());
    for (int i = 0; i < kPages; ++i) pictures.push_back(pagePicture(i));
    showPictures();
    ui::Renderer::render(*window, 2);  // fonts and glyph caches warm
  }

  // What the image road does once a page's picture is in memory.
  void showPictures() {
    auto center = reader->centerView();
    for (const auto& view : {center->imageView1(), center->imageView2()}) {
      if (view->indexPath()) view->imageView()->setImage(pictures[static_cast<std::size_t>(view->indexPath()->row)]);
    }
  }

  // One turn to `page`: scroll, placement, layout, draw.
  void turnTo(int page, ui::Canvas& canvas) {
    auto center = reader->centerView();
    center->scrollView()->setContentOffset({center->imageViewW() * page, 0});
    showPictures();
    reader->setNeedsLayout();
    window->layoutIfNeeded();
    canvas.clear(ui::Color::white());
    ui::Renderer::draw(*window, canvas);
  }
};

}  // namespace benchreader
