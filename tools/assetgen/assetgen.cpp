// Draws the toolkit's image assets: simple shapes made for this project.
//
//   assetgen --assets DIR [--samples DIR]
//
// writes DIR/manifest and the PNG files it names; with --samples, also two
// screenshots drawn by the renderer (an alert and a list) for a reader to look at.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/Canvas.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TextMeasurer.h"
#include "platform/ui/View.h"

namespace {

using ui::Canvas;
using ui::Color;
using ui::Point;
using ui::Rect;
using ui::Size;

constexpr double kScale = 2;
constexpr double kPi = std::numbers::pi;

struct Asset {
  std::string name;
  std::string file;
  Size size;
  ui::EdgeInsets caps;
  std::function<void(Canvas&)> draw;
};

void chevron(Canvas& c, Size s, bool left, const Color& color, double width) {
  const double inset = width;
  const double x0 = left ? s.width * 0.65 : s.width * 0.35;
  const double x1 = left ? s.width * 0.3 : s.width * 0.7;
  if (s.width < 12) {  // a narrow one fills its width
    c.strokePolyline({{left ? s.width - inset : inset, inset},
                      {left ? inset : s.width - inset, s.height / 2},
                      {left ? s.width - inset : inset, s.height - inset}},
                     color, width);
    return;
  }
  c.strokePolyline({{x0, s.height * 0.2}, {x1, s.height / 2}, {x0, s.height * 0.8}}, color, width);
}


// ---- The application shell's pictures: bar and tab icons, the side menu's
// row icons, the head pictures, the quick panel and the four guide pages.

const Color kIconGrey = Color::hex(0x555555);
const Color kTabGrey = Color::hex(0x8A8A8A);
const Color kTabRed = Color::hex(0xEE4545);
const Color kMenuRed = Color::hex(0xEE4545);

void centredText(Canvas& c, const std::string& text, double y, double width, const ui::Font& font,
                 const Color& color) {
  ui::TextLayoutOptions options;
  options.font = font;
  options.color = color;
  options.maxWidth = width;
  c.drawText(ui::layoutText(text, options), {0, y}, width, ui::TextAlignment::Center);
}

void magnifier(Canvas& c, double x, double y, double side, const Color& color, double width) {
  const double r = side * 0.32;
  const Point mid{x + side * 0.42, y + side * 0.42};
  c.strokeEllipse({mid.x - r, mid.y - r, 2 * r, 2 * r}, color, width);
  c.strokeLine({mid.x + r * 0.72, mid.y + r * 0.72}, {x + side * 0.88, y + side * 0.88}, color, width * 1.2);
}

void house(Canvas& c, double s, const Color& color) {
  c.strokePolyline({{s * 0.12, s * 0.48}, {s * 0.5, s * 0.14}, {s * 0.88, s * 0.48}}, color, 2);
  c.strokePolyline({{s * 0.24, s * 0.4}, {s * 0.24, s * 0.86}, {s * 0.76, s * 0.86}, {s * 0.76, s * 0.4}}, color, 2);
  c.fillRect({s * 0.42, s * 0.6, s * 0.16, s * 0.26}, color);
}

void cup(Canvas& c, double s, const Color& color) {
  c.strokeRoundedRect({s * 0.16, s * 0.36, s * 0.5, s * 0.46}, 3, color, 2);
  c.strokeArc({s * 0.7, s * 0.56}, s * 0.11, -kPi / 2, kPi / 2, color, 2);
  c.strokeLine({s * 0.3, s * 0.12}, {s * 0.3, s * 0.26}, color, 1.6);
  c.strokeLine({s * 0.46, s * 0.12}, {s * 0.46, s * 0.26}, color, 1.6);
}

void bubble(Canvas& c, double s, const Color& color) {
  c.strokeRoundedRect({s * 0.12, s * 0.16, s * 0.76, s * 0.52}, 4, color, 2);
  c.fillPolygon({{s * 0.3, s * 0.66}, {s * 0.48, s * 0.66}, {s * 0.3, s * 0.86}}, color);
  for (int i = 0; i < 3; ++i) c.fillEllipse({s * (0.3 + 0.16 * i) - 1.5, s * 0.42 - 1.5, 3, 3}, color);
}

void person(Canvas& c, double side, const Color& back, const Color& figure) {
  c.fillEllipse({0, 0, side, side}, back);
  c.save();
  c.clipEllipse({0, 0, side, side});
  c.fillEllipse({side * 0.35, side * 0.2, side * 0.3, side * 0.3}, figure);
  c.fillEllipse({side * 0.17, side * 0.58, side * 0.66, side * 0.6}, figure);
  c.restore();
}

// One guide page: a coloured ground, a round picture with a sign in it, a
// headline and a line under it, and the dots of the four pages.
void guidePage(Canvas& c, int page, const Color& ground, const std::string& title, const std::string& line,
               const std::function<void(Canvas&, Point, double)>& sign) {
  const double w = 320, h = 568;
  c.fillRect({0, 0, w, h}, ground);
  const Point mid{w / 2, 210};
  c.fillEllipse({mid.x - 92, mid.y - 92, 184, 184}, Color::white().withAlpha(0.22));
  c.fillEllipse({mid.x - 70, mid.y - 70, 140, 140}, Color::white());
  sign(c, mid, 70);
  centredText(c, title, 340, w, ui::Font::boldSystemFont(24), Color::white());
  centredText(c, line, 382, w, ui::Font::systemFont(15), Color::white().withAlpha(0.9));
  for (int i = 0; i < 4; ++i) {
    const double x = w / 2 - 33 + i * 22;
    c.fillEllipse({x, 520, 8, 8}, i == page ? Color::white() : Color::white().withAlpha(0.45));
  }
  if (page == 3) {
    c.strokeRoundedRect({w / 2 - 70, 440, 140, 40}, 20, Color::white(), 1.5);
    centredText(c, "点击进入", 450, w, ui::Font::systemFont(16), Color::white());
  }
}

void addShellAssets(std::vector<Asset>& out) {
  out.push_back({"navigation_menu", "navigation_menu.png", {22, 22}, {}, [](Canvas& c) {
                   for (int i = 0; i < 3; ++i) c.strokeLine({3, 6.0 + i * 5}, {19, 6.0 + i * 5}, kIconGrey, 2);
                 }});
  out.push_back({"home_more", "home_more.png", {22, 22}, {}, [](Canvas& c) {
                   c.strokeEllipse({2, 2, 18, 18}, kIconGrey, 1.6);
                   c.strokeLine({11, 6.5}, {11, 15.5}, kIconGrey, 1.6);
                   c.strokeLine({6.5, 11}, {15.5, 11}, kIconGrey, 1.6);
                 }});
  out.push_back({"home_history", "home_history.png", {22, 22}, {}, [](Canvas& c) {
                   c.strokeEllipse({2, 2, 18, 18}, kIconGrey, 1.6);
                   c.strokePolyline({{11, 6}, {11, 11.5}, {15, 13.5}}, kIconGrey, 1.6);
                 }});
  out.push_back({"home_message", "home_message.png", {22, 22}, {}, [](Canvas& c) {
                   c.strokeRoundedRect({2, 4.5, 18, 13}, 2, kIconGrey, 1.6);
                   c.strokePolyline({{3, 6}, {11, 12}, {19, 6}}, kIconGrey, 1.6);
                 }});
  out.push_back({"home_quick_bg", "home_quick_bg.png", {130, 88}, {}, [](Canvas& c) {
                   c.fillPolygon({{104, 7}, {111, 0.5}, {118, 7}}, Color::white());
                   c.fillRoundedRect({0.5, 6, 129, 81.5}, 4, Color::white());
                 }});
  out.push_back({"home_quick_scan", "home_quick_scan.png", {18, 18}, {}, [](Canvas& c) {
                   const Color red = kMenuRed;
                   c.strokePolyline({{1.5, 6}, {1.5, 1.5}, {6, 1.5}}, red, 1.5);
                   c.strokePolyline({{12, 1.5}, {16.5, 1.5}, {16.5, 6}}, red, 1.5);
                   c.strokePolyline({{1.5, 12}, {1.5, 16.5}, {6, 16.5}}, red, 1.5);
                   c.strokePolyline({{12, 16.5}, {16.5, 16.5}, {16.5, 12}}, red, 1.5);
                   c.strokeLine({4, 9}, {14, 9}, red, 1.5);
                 }});
  out.push_back({"home_quick_keyword", "home_quick_keyword.png", {18, 18}, {}, [](Canvas& c) {
                   magnifier(c, 0, 0, 18, kMenuRed, 1.5);
                 }});
  out.push_back({"home_no_login_head", "home_no_login_head.png", {29, 29}, {}, [](Canvas& c) {
                   person(c, 29, Color::hex(0xC9CDD2), Color::white());
                 }});
  out.push_back({"common_head_big", "common_head_big.png", {68, 68}, {}, [](Canvas& c) {
                   person(c, 68, Color::hex(0xDCDFE3), Color::white());
                 }});
  out.push_back({"usercenter_headbg", "usercenter_headbg.png", {78, 78}, {}, [](Canvas& c) {
                   c.fillEllipse({0, 0, 78, 78}, Color::hex(0xFBE3E3));
                   c.strokeEllipse({1, 1, 76, 76}, Color::hex(0xF2B8B8), 1);
                 }});
  out.push_back({"sidebar_bookversion", "sidebar_bookversion.png", {21, 17}, {}, [](Canvas& c) {
                   c.strokePolyline({{10.5, 3}, {2, 1.5}, {2, 14}, {10.5, 15.5}, {19, 14}, {19, 1.5}, {10.5, 3}},
                                    kMenuRed, 1.4);
                   c.strokeLine({10.5, 3}, {10.5, 15.5}, kMenuRed, 1.4);
                 }});
  out.push_back({"sidebar_setting", "sidebar_setting.png", {21, 17}, {}, [](Canvas& c) {
                   const Point mid{10.5, 8.5};
                   for (int i = 0; i < 8; ++i) {
                     const double a = i * kPi / 4;
                     c.strokeLine({mid.x + 5 * std::cos(a), mid.y + 5 * std::sin(a)},
                                  {mid.x + 7.8 * std::cos(a), mid.y + 7.8 * std::sin(a)}, kMenuRed, 2.2);
                   }
                   c.strokeEllipse({mid.x - 5, mid.y - 5, 10, 10}, kMenuRed, 1.6);
                   c.fillEllipse({mid.x - 1.8, mid.y - 1.8, 3.6, 3.6}, kMenuRed);
                 }});
  out.push_back({"sidebar_about", "sidebar_about.png", {21, 17}, {}, [](Canvas& c) {
                   c.strokeEllipse({3, 1, 15, 15}, kMenuRed, 1.4);
                   c.fillEllipse({9.6, 4, 1.8, 1.8}, kMenuRed);
                   c.strokeLine({10.5, 7.5}, {10.5, 12.5}, kMenuRed, 1.6);
                 }});
  out.push_back({"sidebar_share", "sidebar_share.png", {21, 17}, {}, [](Canvas& c) {
                   const Point a{15.5, 3.5}, b{5, 8.5}, d{15.5, 13.5};
                   c.strokeLine(a, b, kMenuRed, 1.3);
                   c.strokeLine(b, d, kMenuRed, 1.3);
                   for (Point p : {a, b, d}) c.fillEllipse({p.x - 2.6, p.y - 2.6, 5.2, 5.2}, kMenuRed);
                 }});
  struct TabIcon {
    const char* name;
    std::function<void(Canvas&, const Color&)> draw;
  };
  const TabIcon tabs[] = {
      {"zone", [](Canvas& c, const Color& color) { house(c, 25, color); }},
      {"search", [](Canvas& c, const Color& color) { magnifier(c, 1, 1, 23, color, 2); }},
      {"relax", [](Canvas& c, const Color& color) { cup(c, 25, color); }},
      {"feedback", [](Canvas& c, const Color& color) { bubble(c, 25, color); }},
  };
  for (const auto& tab : tabs) {
    for (const auto& [suffix, color] : {std::pair<std::string, Color>{"black", kTabGrey}, {"red", kTabRed}}) {
      const std::string name = std::string("tabbar_") + tab.name + "_" + suffix;
      auto draw = tab.draw;
      const Color tint = color;
      out.push_back({name, name + ".png", {25, 25}, {}, [draw, tint](Canvas& c) { draw(c, tint); }});
    }
  }
  struct Guide {
    Color ground;
    const char* title;
    const char* line;
    std::function<void(Canvas&, Point, double)> sign;
  };
  const Guide guides[] = {
      {Color::hex(0xEE6A5A), "扫一扫，找答案", "对准练习册背面的条形码，答案马上就到",
       [](Canvas& c, Point mid, double r) {
         for (int i = 0; i < 9; ++i) {
           const double x = mid.x - r * 0.55 + i * r * 0.13;
           c.fillRect({x, mid.y - r * 0.35, (i % 3 == 0 ? 3.0 : 1.5), r * 0.7}, kMenuRed);
         }
         c.strokeLine({mid.x - r * 0.7, mid.y}, {mid.x + r * 0.7, mid.y}, Color::hex(0xF5A623), 2);
       }},
      {Color::hex(0x4A90D9), "关键字搜索", "输入书名、出版社，千本练习册随手可查",
       [](Canvas& c, Point mid, double r) { magnifier(c, mid.x - r * 0.55, mid.y - r * 0.55, r * 1.1, Color::hex(0x4A90D9), 5); }},
      {Color::hex(0x50B37A), "我的空间", "收藏、下载的答案都在这里，没有网也能看",
       [](Canvas& c, Point mid, double r) {
         c.save();
         c.translate(mid.x - r * 0.5, mid.y - r * 0.5);
         house(c, r, Color::hex(0x50B37A));
         c.restore();
       }},
      {Color::hex(0xF5A623), "学伴舟舟陪你学习", "文章、作文、翻译，学习路上不孤单",
       [](Canvas& c, Point mid, double r) {
         c.save();
         c.translate(mid.x - r * 0.5, mid.y - r * 0.5);
         bubble(c, r, Color::hex(0xF5A623));
         c.restore();
       }},
  };
  for (int i = 0; i < 4; ++i) {
    const std::string name = "guide_launch0" + std::to_string(i + 1);
    const Guide guide = guides[i];
    out.push_back({name, name + ".png", {320, 568}, {}, [guide, i](Canvas& c) {
                     guidePage(c, i, guide.ground, guide.title, guide.line, guide.sign);
                   }});
  }
}

// ---- The search screens' pictures: the entry icons of the search tab, the
// notice strip's bell, the filter arrow, the scan frame, the barcode boxes,
// the no-result pictures and the book cover placeholder.

void barcodeBars(Canvas& c, double x, double y, double width, double height, const Color& color) {
  // A fixed pattern of thin and thick bars, as a barcode reads at a glance.
  const int widths[] = {2, 1, 1, 3, 1, 2, 1, 1, 2, 3, 1, 1, 2, 1, 3, 1, 2, 1, 1, 2, 1, 3, 1, 2};
  double total = 0;
  for (int w : widths) total += w;
  const double unit = width / (total * 2);
  double at = x;
  bool bar = true;
  for (int w : widths) {
    for (int half = 0; half < 2; ++half) {
      if (bar) c.fillRect({at, y, w * unit, height}, color);
      at += w * unit;
      bar = !bar;
    }
  }
}

void addSearchAssets(std::vector<Asset>& out) {
  const Color red = kMenuRed;
  const Color blue = Color::hex(0x4A90D9);
  const Color green = Color::hex(0x50B37A);
  const Color orange = Color::hex(0xF5A623);
  out.push_back({"search_scan", "search_scan.png", {30, 30}, {}, [red](Canvas& c) {
                   c.strokePolyline({{2, 9}, {2, 2}, {9, 2}}, red, 2);
                   c.strokePolyline({{21, 2}, {28, 2}, {28, 9}}, red, 2);
                   c.strokePolyline({{2, 21}, {2, 28}, {9, 28}}, red, 2);
                   c.strokePolyline({{21, 28}, {28, 28}, {28, 21}}, red, 2);
                   barcodeBars(c, 7, 8, 16, 14, red);
                 }});
  out.push_back({"search_keyword", "search_keyword.png", {30, 30}, {}, [blue](Canvas& c) {
                   magnifier(c, 2, 2, 26, blue, 2.2);
                 }});
  out.push_back({"search_series", "search_series.png", {30, 30}, {}, [green](Canvas& c) {
                   for (int i = 0; i < 3; ++i) {
                     const double x = 3 + i * 8;
                     c.strokeRoundedRect({x, 4.0 + (i == 1 ? 2 : 0), 7, 22.0 - (i == 1 ? 2 : 0)}, 1.2, green, 1.8);
                     c.strokeLine({x + 2, 9}, {x + 5, 9}, green, 1.4);
                   }
                 }});
  out.push_back({"search_input_new", "search_input_new.png", {30, 30}, {}, [orange](Canvas& c) {
                   c.strokeRoundedRect({2, 6, 26, 18}, 2.5, orange, 1.8);
                   for (int i = 0; i < 4; ++i) c.fillRect({6.0 + i * 5, 11, 3, 3}, orange);
                   c.fillRect({8, 17, 14, 2.5}, orange);
                 }});
  out.push_back({"search_notify", "search_notify.png", {16, 16}, {}, [](Canvas& c) {
                   const Color white = Color::white();
                   c.fillPolygon({{2, 6}, {6, 6}, {11, 2}, {11, 14}, {6, 10}, {2, 10}}, white);
                   c.strokeArc({11, 8}, 3.5, -0.9, 0.9, white, 1.3);
                 }});
  out.push_back({"search_keyword_recommend", "search_keyword_recommend.png", {14, 14}, {}, [](Canvas& c) {
                   magnifier(c, 0, 0, 14, Color::hex(0xB3B3B3), 1.3);
                 }});
  out.push_back({"search_arrow_down", "search_arrow_down.png", {10, 6}, {}, [](Canvas& c) {
                   c.fillPolygon({{0.5, 0.5}, {9.5, 0.5}, {5, 5.5}}, Color::hex(0x9A9A9A));
                 }});
  out.push_back({"search_scan_border", "search_scan_border.png", {250, 170}, {}, [](Canvas& c) {
                   const Color mark = Color::hex(0x3DD67A);
                   c.strokeRect({0.5, 0.5, 249, 169}, Color::white().withAlpha(0.6), 1);
                   const double l = 22;
                   c.strokePolyline({{2, l}, {2, 2}, {l, 2}}, mark, 4);
                   c.strokePolyline({{250 - l, 2}, {248, 2}, {248, l}}, mark, 4);
                   c.strokePolyline({{2, 170 - l}, {2, 168}, {l, 168}}, mark, 4);
                   c.strokePolyline({{250 - l, 168}, {248, 168}, {248, 170 - l}}, mark, 4);
                   c.strokeLine({14, 85}, {236, 85}, mark.withAlpha(0.8), 1.5);
                 }});
  out.push_back({"search_rescan", "search_rescan.png", {18, 18}, {}, [](Canvas& c) {
                   const Color grey = Color::gray(0.5);
                   c.strokeArc({9, 9}, 6.5, -2.6, 2.2, grey, 1.6);
                   c.fillPolygon({{1.5, 2.5}, {6.5, 4.5}, {2.5, 8.5}}, grey);
                 }});
  out.push_back({"search_input_barcode", "search_input_barcode.png", {180, 110}, {}, [](Canvas& c) {
                   c.fillRoundedRect({0.5, 0.5, 179, 109}, 6, Color::white());
                   c.strokeRoundedRect({0.5, 0.5, 179, 109}, 6, Color::hex(0xDDDDDD), 1);
                   barcodeBars(c, 22, 16, 136, 58, Color::hex(0x333333));
                   centredText(c, "9 787111 111111", 80, 180, ui::Font::systemFont(13), Color::hex(0x333333));
                 }});
  out.push_back({"search_input_barcodebg", "search_input_barcodebg.png", {290, 35}, {}, [](Canvas& c) {
                   const double w = 290.0 / 13;
                   for (int i = 0; i < 13; ++i) {
                     c.fillRect({i * w + 1, 0.5, w - 2, 34}, Color::white());
                     c.strokeRect({i * w + 1, 0.5, w - 2, 34}, Color::hex(0xCCCCCC), 1);
                   }
                 }});
  auto noResult = [](Canvas& c, const std::string& line) {
    const Color grey = Color::hex(0xC4C4C4);
    c.strokeRoundedRect({45, 6, 70, 88}, 6, grey, 3);
    for (int i = 0; i < 3; ++i) c.fillRect({58, 24.0 + i * 14, 44, 4}, grey);
    magnifier(c, 86, 58, 44, grey, 4);
    centredText(c, line, 112, 160, ui::Font::systemFont(14), Color::hex(0x999999));
  };
  out.push_back({"search_noresult", "search_noresult.png", {160, 136}, {}, [noResult](Canvas& c) {
                   noResult(c, "没有找到相关的答案");
                 }});
  out.push_back({"search_noresult_code", "search_noresult_code.png", {160, 136}, {}, [noResult](Canvas& c) {
                   noResult(c, "这本书还没有答案");
                 }});
  out.push_back({"common_book_default", "common_book_default.png", {60, 78}, {}, [](Canvas& c) {
                   c.fillRect({0, 0, 60, 78}, Color::hex(0xE6E8EB));
                   c.fillRect({0, 0, 6, 78}, Color::hex(0xD3D6DA));
                   c.strokeRoundedRect({18, 24, 30, 30}, 3, Color::white(), 2);
                   c.strokeLine({24, 33}, {42, 33}, Color::white(), 2);
                   c.strokeLine({24, 40}, {42, 40}, Color::white(), 2);
                   c.strokeLine({24, 47}, {36, 47}, Color::white(), 2);
                 }});
}

// ---- The answer reader's pictures: the strip's marked number, the bottom
// bar's icons, the translate button, the settings panel's bubble and the
// empty-answer picture (pages still coming show the book cover placeholder).
void addReaderAssets(std::vector<Asset>& out) {
  const Color red = Color::hex(0xEE4545);
  const Color grey = Color::hex(0x666666);
  out.push_back({"reader_page_red", "reader_page_red.png", {20, 20}, {}, [red](Canvas& c) {
                   c.fillRoundedRect({0, 0, 20, 20}, 3, red);
                 }});
  const auto star = [](double cx, double cy, double r) {
    std::vector<Point> points;
    for (int i = 0; i < 10; ++i) {
      const double a = -kPi / 2 + i * kPi / 5;
      const double radius = i % 2 == 0 ? r : r * 0.45;
      points.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a)});
    }
    return points;
  };
  out.push_back({"reader_collect_n", "reader_collect_n.png", {20, 20}, {}, [grey, star](Canvas& c) {
                   auto points = star(10, 10.5, 9);
                   points.push_back(points.front());
                   c.strokePolyline(points, grey, 1.4);
                 }});
  out.push_back({"reader_collect_s", "reader_collect_s.png", {20, 20}, {}, [red, star](Canvas& c) {
                   c.fillPolygon(star(10, 10.5, 9), red);
                 }});
  out.push_back({"reader_download", "reader_download.png", {20, 20}, {}, [grey](Canvas& c) {
                   c.strokeLine({10, 2}, {10, 13}, grey, 1.6);
                   c.strokePolyline({{5.5, 8.5}, {10, 13}, {14.5, 8.5}}, grey, 1.6);
                   c.strokeLine({3, 17.5}, {17, 17.5}, grey, 1.6);
                 }});
  out.push_back({"reader_share", "reader_share.png", {20, 20}, {}, [grey](Canvas& c) {
                   c.strokePolyline({{7, 7}, {3, 7}, {3, 18}, {17, 18}, {17, 7}, {13, 7}}, grey, 1.5);
                   c.strokeLine({10, 2}, {10, 12}, grey, 1.5);
                   c.strokePolyline({{6.5, 5.5}, {10, 2}, {13.5, 5.5}}, grey, 1.5);
                 }});
  out.push_back({"reader_translate", "reader_translate.png", {60, 60}, {}, [red](Canvas& c) {
                   c.fillEllipse({2, 2, 56, 56}, red);
                   // An "A" beside a few lines of text.
                   c.strokePolyline({{14, 40}, {22, 18}, {30, 40}}, Color::white(), 2.4);
                   c.strokeLine({17.5, 32}, {26.5, 32}, Color::white(), 2.2);
                   for (double y : {22.0, 30.0, 38.0}) c.strokeLine({34, y}, {46, y}, Color::white(), 2.2);
                 }});
  // Three rows of 40 under a 7-point pointer, with two hairlines between them.
  out.push_back({"reader_setting_bg", "reader_setting_bg.png", {120, 128}, {20, 20, 20, 20}, [](Canvas& c) {
                   c.fillPolygon({{96, 0}, {103, 7.5}, {89, 7.5}}, Color::hex(0xFBFBFB));
                   c.fillRoundedRect({0.5, 7, 119, 120.5}, 5, Color::hex(0xFBFBFB));
                   c.strokeRoundedRect({0.5, 7, 119, 120.5}, 5, Color::hex(0xD6D6D6), 1);
                 }});
  out.push_back({"zone_noanswer", "zone_noanswer.png", {100, 100}, {}, [](Canvas& c) {
                   c.strokeRoundedRect({25, 15, 50, 66}, 4, Color::hex(0xCCCCCC), 2);
                   for (double y : {32.0, 44.0, 56.0}) c.strokeLine({35, y}, {65, y}, Color::hex(0xCCCCCC), 2);
                 }});
}

std::vector<Asset> assets() {
  std::vector<Asset> out;
  // The loading picture: a faint ring with a bright quarter that turns 10 degrees a frame.
  for (int i = 1; i <= 36; ++i) {
    out.push_back({std::to_string(i), "loading/" + std::to_string(i) + ".png", {40, 40}, {}, [i](Canvas& c) {
                     const Point mid{20, 20};
                     c.strokeArc(mid, 14, 0, 2 * kPi, Color::white().withAlpha(0.35), 3.5);
                     const double start = (i - 1) * kPi / 18 - kPi / 2;
                     c.strokeArc(mid, 14, start, start + kPi / 2, Color::white(), 3.5);
                   }});
  }
  out.push_back({"common_mb_success", "common_mb_success.png", {37, 37}, {}, [](Canvas& c) {
                   c.strokeEllipse({2, 2, 33, 33}, Color::white(), 2);
                   c.strokePolyline({{10.5, 19}, {16, 24.5}, {26.5, 13}}, Color::white(), 2.5);
                 }});
  out.push_back({"navigation_back_white", "navigation_back_white.png", {22, 22}, {}, [](Canvas& c) {
                   chevron(c, {22, 22}, true, Color::white(), 2);
                 }});
  out.push_back({"navigation_back_black", "navigation_back_black.png", {22, 22}, {}, [](Canvas& c) {
                   chevron(c, {22, 22}, true, Color::hex(0x333333), 2);
                 }});
  out.push_back({"sidebar_next", "sidebar_next.png", {8, 14}, {}, [](Canvas& c) {
                   chevron(c, {8, 14}, false, Color::hex(0xB4B4B4), 1.5);
                 }});
  out.push_back({"zone_arrow_down", "zone_arrow_down.png", {12, 8}, {}, [](Canvas& c) {
                   c.fillPolygon({{1, 1.5}, {11, 1.5}, {6, 7}}, Color::hex(0x9A9A9A));
                 }});
  out.push_back({"common_head_default", "common_head_default.png", {60, 60}, {}, [](Canvas& c) {
                   c.fillEllipse({0, 0, 60, 60}, Color::hex(0xDCDFE3));
                   c.save();
                   c.clipEllipse({0, 0, 60, 60});
                   c.fillEllipse({21, 13, 18, 18}, Color::white());
                   c.fillEllipse({10, 35, 40, 36}, Color::white());
                   c.restore();
                 }});
  out.push_back({"navigation_searchbg", "navigation_searchbg.png", {30, 30}, {14, 14, 14, 14}, [](Canvas& c) {
                   c.fillRoundedRect({0.5, 0.5, 29, 29}, 14.5, Color::white());
                   c.strokeRoundedRect({0.5, 0.5, 29, 29}, 14.5, Color::hex(0xD6D6D6), 1);
                 }});
  // The option buttons of the drop-down filter panel: a thin rounded frame, grey or (chosen) red.
  for (const auto& [name, colour] : {std::pair{"zone_border_b", Color::hex(0xD2D2D2)},
                                     std::pair{"zone_border_r", Color::hex(0xEE4545)}}) {
    out.push_back({name, std::string(name) + ".png", {20, 20}, {8, 8, 8, 8}, [colour](Canvas& c) {
                     c.fillRoundedRect({0.5, 0.5, 19, 19}, 3, Color::white());
                     c.strokeRoundedRect({0.5, 0.5, 19, 19}, 3, colour, 1);
                   }});
  }
  addShellAssets(out);
  addSearchAssets(out);
  addReaderAssets(out);
  return out;
}

std::string number(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

bool writeAssets(const std::filesystem::path& dir) {
  std::ostringstream manifest;
  manifest << "# Generated by tools/assetgen; edit the generator, not this file.\n"
              "# name  file  size (points)  scale  [cap insets: top left bottom right]\n";
  for (const Asset& a : assets()) {
    Canvas canvas(a.size, kScale);
    a.draw(canvas);
    const auto path = dir / a.file;
    std::filesystem::create_directories(path.parent_path());
    if (!canvas.writePng(path)) {
      std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
      return false;
    }
    manifest << a.name << "  " << a.file << "  " << number(a.size.width) << "x" << number(a.size.height)
             << "  " << number(kScale);
    if (a.caps != ui::EdgeInsets{}) {
      manifest << "  " << number(a.caps.top) << " " << number(a.caps.left) << " " << number(a.caps.bottom)
               << " " << number(a.caps.right);
    }
    manifest << "\n";
  }
  const std::string text = manifest.str();
  return ui::writeFile(dir / "manifest", std::vector<std::uint8_t>(text.begin(), text.end()));
}

std::shared_ptr<ui::Label> label(const Rect& frame, const std::string& text, const ui::Font& font,
                                 const Color& color, ui::TextAlignment alignment = ui::TextAlignment::Left) {
  auto l = std::make_shared<ui::Label>(frame);
  l->setText(text);
  l->setFont(font);
  l->setTextColor(color);
  l->setTextAlignment(alignment);
  return l;
}

std::shared_ptr<ui::View> filled(const Rect& frame, const Color& color, double radius = 0) {
  auto v = std::make_shared<ui::View>(frame);
  v->setBackgroundColor(color);
  v->setCornerRadius(radius);
  return v;
}

// A page with a confirmation box over it, as the application's alert lays one out.
std::shared_ptr<ui::View> sampleAlert() {
  const double w = 320, h = 568;
  auto page = filled({0, 0, w, h}, Color::hex(0xF2F2F2));
  page->addSubview(filled({0, 0, w, 64}, Color::hex(0x37C18C)));
  page->addSubview(
      label({0, 20, w, 44}, "设置", ui::Font::boldSystemFont(18), Color::white(), ui::TextAlignment::Center));
  auto dim = filled({0, 0, w, h}, Color::black().withAlpha(0.5));
  page->addSubview(dim);
  auto boxView = filled({20, (h - 180) / 2, w - 40, 180}, Color::white(), 5);
  boxView->setClipsToBounds(true);
  dim->addSubview(boxView);
  boxView->addSubview(label({0, 15, w - 40, 40}, "提示", ui::Font::systemFont(18),
                            Color::rgb(56 / 255.0, 64 / 255.0, 71 / 255.0), ui::TextAlignment::Center));
  const double m = ((w - 40) - 0.64 * w - 35) / 2;
  auto message = label({m, 55, w - 40 - 2 * m, 60}, "您确定退出当前账号吗？", ui::Font::systemFont(14),
                       Color::rgb(127 / 255.0, 127 / 255.0, 127 / 255.0), ui::TextAlignment::Center);
  message->setNumberOfLines(0);
  boxView->addSubview(message);
  auto left = filled({m, 120, 0.32 * w, 40}, Color::white(), 5);
  left->setBorderWidth(0.5);
  left->setBorderColor(Color::gray(0.667));
  left->addSubview(label({0, 0, 0.32 * w, 40}, "取消", ui::Font::systemFont(16), Color::gray(0.667),
                         ui::TextAlignment::Center));
  boxView->addSubview(left);
  auto right =
      filled({m + 0.32 * w + 35, 120, 0.32 * w, 40}, Color::rgb(238 / 255.0, 69 / 255.0, 69 / 255.0), 5);
  right->addSubview(label({0, 0, 0.32 * w, 40}, "确定", ui::Font::systemFont(16), Color::white(),
                          ui::TextAlignment::Center));
  boxView->addSubview(right);
  return page;
}

// A list of rows with a picture, a title, a grey detail line and a disclosure arrow.
std::shared_ptr<ui::View> sampleList() {
  const double w = 320, h = 568;
  auto page = filled({0, 0, w, h}, Color::hex(0xF2F2F2));
  page->addSubview(filled({0, 0, w, 64}, Color::hex(0x37C18C)));
  page->addSubview(label({0, 20, w, 44}, "我的关注", ui::Font::boldSystemFont(18), Color::white(),
                         ui::TextAlignment::Center));
  auto back = std::make_shared<ui::ImageView>(ui::Image::named("navigation_back_white"));
  back->setFrame({8, 31, 22, 22});
  page->addSubview(back);
  const char* titles[] = {"数学老师", "英语学习小组", "物理竞赛", "作文园地",
                          "今日推荐阅读：一篇很长很长的标题会在行尾截断"};
  const char* details[] = {"今天 10:24", "新的回答 3 条", "昨天", "周一", "共 128 人参与讨论"};
  for (int i = 0; i < 5; ++i) {
    const double y = 74 + i * 68;
    auto row = filled({0, y, w, 68}, Color::white());
    auto head = std::make_shared<ui::ImageView>(Rect{12, 9, 50, 50});
    head->setImage(ui::Image::named("common_head_default"));
    head->setContentMode(ui::ContentMode::ScaleAspectFill);
    head->setCornerRadius(25);
    head->setClipsToBounds(true);
    row->addSubview(head);
    row->addSubview(label({74, 13, w - 110, 22}, titles[i], ui::Font::systemFont(16), Color::hex(0x333333)));
    row->addSubview(label({74, 38, w - 110, 18}, details[i], ui::Font::systemFont(13), Color::hex(0x999999)));
    auto arrow = std::make_shared<ui::ImageView>(ui::Image::named("sidebar_next"));
    arrow->setFrame({w - 24, 27, 8, 14});
    row->addSubview(arrow);
    row->addSubview(filled({74, 67.5, w - 74, 0.5}, Color::hex(0xE0E0E0)));
    page->addSubview(row);
  }
  return page;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path assetsDir, samplesDir;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--assets") assetsDir = argv[i + 1];
    if (flag == "--samples") samplesDir = argv[i + 1];
  }
  if (assetsDir.empty()) {
    std::fprintf(stderr, "usage: assetgen --assets DIR [--samples DIR]\n");
    return 2;
  }
  if (!writeAssets(assetsDir)) return 1;
  if (!samplesDir.empty()) {
    ui::setAssetDirectory(assetsDir);
    std::filesystem::create_directories(samplesDir);
    auto alert = sampleAlert();
    auto list = sampleList();
    if (!ui::Renderer::renderToPng(*alert, samplesDir / "sample_alert.png", 2) ||
        !ui::Renderer::renderToPng(*list, samplesDir / "sample_list.png", 2)) {
      std::fprintf(stderr, "assetgen: cannot write the samples\n");
      return 1;
    }
  }
  return 0;
}
