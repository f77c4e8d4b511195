// Draws the sample screens kept in docs/screens, so a reader can see what the
// renderer makes of a system alert and of a plain list:
//
//   ui_sample_screens [folder]      (default: docs/screens of the source tree)
//
// Built with the test driver, as a screen test would build them.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "tests/support/Driver.h"

namespace {

using ui::Color;
using ui::Rect;

const Color kBar = Color::hex(0x2DB36A);
const Color kInk = Color::hex(0x333333);
const Color kSoft = Color::hex(0x999999);
const Color kLine = Color::hex(0xE5E5E5);

std::shared_ptr<ui::Label> label(const Rect& frame, const std::string& text, const ui::Font& font,
                                 const Color& color) {
  auto l = std::make_shared<ui::Label>(frame);
  l->setText(text);
  l->setFont(font);
  l->setTextColor(color);
  return l;
}

// A coloured bar under the status bar with a centred title, as the screens draw their own.
std::shared_ptr<ui::View> titleBar(const std::string& title) {
  auto bar = std::make_shared<ui::View>(Rect{0, 0, 320, 64});
  bar->setBackgroundColor(kBar);
  auto text = label({60, 20, 200, 44}, title, ui::Font::boldSystemFont(18), Color::white());
  text->setTextAlignment(ui::TextAlignment::Center);
  bar->addSubview(text);
  return bar;
}

class ListScreen : public ui::ViewController {
  UI_CLASS(ListScreen, ViewController)

 public:
  void viewDidLoad() override {
    auto root = view();
    root->setBackgroundColor(Color::hex(0xF4F4F4));
    root->addSubview(titleBar("我的书架"));
    struct Row {
      const char* title;
      const char* detail;
      std::uint32_t cover;
    };
    const Row rows[] = {
        {"数学 七年级上册", "同步练习答案 · 更新到第三章", 0x4A90E2},
        {"语文 七年级上册", "课后习题详解 · 共 24 课", 0xE25C4A},
        {"英语 七年级上册", "听力原文与答案 · Unit 1-6", 0xF5A623},
        {"生物 七年级上册", "配套练习册 · 已收藏", 0x7ED321},
        {"地理 七年级上册", "知识点归纳 · 12 页", 0x50E3C2},
        {"历史 七年级上册", "单元测试卷 · 答案全解", 0x9013FE},
    };
    double y = 64 + 10;
    for (const auto& row : rows) {
      auto cell = std::make_shared<ui::View>(Rect{0, y, 320, 72});
      cell->setBackgroundColor(Color::white());
      auto cover = std::make_shared<ui::ImageView>(Rect{12, 10, 40, 52});
      cover->setImage(ui::Image::withColor(Color::hex(row.cover), {40, 52}));
      cover->setCornerRadius(4);
      cover->setClipsToBounds(true);
      cell->addSubview(cover);
      cell->addSubview(label({64, 14, 220, 22}, row.title, ui::Font::systemFont(16), kInk));
      cell->addSubview(label({64, 40, 220, 18}, row.detail, ui::Font::systemFont(12), kSoft));
      cell->addSubview(label({296, 25, 14, 22}, "›", ui::Font::systemFont(20), kSoft));
      auto line = std::make_shared<ui::View>(Rect{64, 71.5, 256, 0.5});
      line->setBackgroundColor(kLine);
      cell->addSubview(line);
      root->addSubview(cell);
      y += 72;
    }
    auto more = std::make_shared<ui::Button>(Rect{20, y + 20, 280, 44});
    more->setTitle("添加图书");
    more->setBackgroundColor(kBar);
    more->setCornerRadius(6);
    root->addSubview(more);
  }
};

class AccountScreen : public ui::ViewController {
  UI_CLASS(AccountScreen, ViewController)

 public:
  void viewDidLoad() override {
    auto root = view();
    root->setBackgroundColor(Color::hex(0xF4F4F4));
    root->addSubview(titleBar("设置"));
    const char* items[] = {"账号与安全", "消息提醒", "清除缓存", "关于我们"};
    double y = 74;
    for (const char* item : items) {
      auto cell = std::make_shared<ui::View>(Rect{0, y, 320, 48});
      cell->setBackgroundColor(Color::white());
      cell->addSubview(label({16, 13, 240, 22}, item, ui::Font::systemFont(16), kInk));
      root->addSubview(cell);
      y += 49;
    }
    auto logout = std::make_shared<ui::Button>(Rect{20, y + 30, 280, 44});
    logout->setTitle("退出登录");
    logout->setBackgroundColor(Color::hex(0xE25C4A));
    logout->setCornerRadius(6);
    root->addSubview(logout);
  }
};

bool write(ui::testing::Driver& d, const std::filesystem::path& path) {
  if (!d.screenshot(path)) {
    std::fprintf(stderr, "ui_sample_screens: cannot write %s\n", path.c_str());
    return false;
  }
  std::printf("%s\n", path.c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path folder =
      argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::path(TQN_SOURCE_DIR) / "docs" / "screens";
  ui::Renderer::setStatusBarHook([](const ui::Window& window, ui::Canvas& canvas) {
    ui::Renderer::drawStatusBar(canvas, window.bounds().width(), "09:41", true);
  });

  bool ok = true;
  {
    ui::testing::Driver d;
    d.show(std::make_shared<ListScreen>());
    ok = write(d, folder / "list.png") && ok;
  }
  {
    ui::testing::Driver d;
    d.show(std::make_shared<AccountScreen>());
    ui::AlertView::create("提示", "确定要退出当前账号吗？退出后需要重新登录。", "取消", {"退出"})->show();
    d.advance(std::chrono::seconds(1));
    ok = write(d, folder / "alert.png") && ok;
  }
  return ok ? 0 : 1;
}
