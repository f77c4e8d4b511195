// Feeds arbitrary bytes to the web view's page: parsed, laid out at the
// screen's width, its pictures failed (the fallback boxes laid out again),
// drawn, and a link looked for.
#include <cstdint>
#include <string>

#include "platform/ui/Canvas.h"
#include "platform/ui/HtmlDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string html(reinterpret_cast<const char*>(data), size);
  ui::HtmlDocument::Options options;
  options.baseUrl = "http://127.0.0.1/article/";
  options.imageSourceAttribute = "data-src";
  ui::HtmlDocument page(html, options);
  page.layout(320, 568);
  for (const auto& url : page.imageUrls()) page.setImage(url, nullptr);
  const double height = page.layout(320, 568);
  ui::Canvas canvas({320, 100});
  page.draw(canvas, {0, 0}, {0, 0, 320, 100});
  (void)page.linkAt({10, height / 2});
  (void)page.title();
  return 0;
}
