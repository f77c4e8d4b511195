#include <gtest/gtest.h>

#include "tests/app/ShellFixture.h"
#include "tests/features/wrongbook/WrongFixture.h"

namespace wrong_screenshots_test {

using namespace zonetest;
using ui::testing::byText;

class WrongScreens : public WrongFixture {
 protected:
  void settlePictures() {
    d_.runUntil([&] { return tracker_.idle(); });
    for (int i = 0; i < 10; ++i) d_.advance(std::chrono::milliseconds(100));
  }
};

// The notebook dimmed, the editor in view and edit mode, the camera and the crop screen.
TEST_F(WrongScreens, Screenshots) {
  serveNotebook(questions(7));
  scriptPhoto(800, 600);
  auto list = openNotebook();
  ASSERT_TRUE(d_.tap(list->rightButton()));
  d_.runUntil([&] {
    auto cell = std::dynamic_pointer_cast<MyWrongTableViewCell>(list->tableView()->cellForRow({0, 1}));
    return cell && cell->coverImageView()->image() && cell->coverImageView()->image()->name().empty();
  });
  settlePictures();
  apptest::saveScreenshot(d_, "wrong-notebook");

  ASSERT_TRUE(d_.tap(list->tableView()->cellForRow({0, 0})));
  settlePictures();
  auto editor = std::dynamic_pointer_cast<MyWrongEditViewController>(navigation()->topViewController());
  ASSERT_TRUE(editor);
  apptest::saveScreenshot(d_, "wrong-editor-view");
  ASSERT_TRUE(d_.tap(byText("编辑错题")));
  settle();
  apptest::saveScreenshot(d_, "wrong-editor-edit");

  ASSERT_TRUE(d_.tap(editor->deletePhotoBtn()));
  ASSERT_TRUE(d_.tap(editor->cropView()->superview()));
  d_.advance(std::chrono::seconds(1));
  camera_->showCodes({}, quadrant::photo(320, 568)->bitmap());  // what the lens sees
  d_.advance(std::chrono::milliseconds(100));
  settle();
  apptest::saveScreenshot(d_, "wrong-camera");
  d_.tap(ui::Point{160, 568 - 66 + 31});
  d_.runUntil([&] {
    auto stack = std::dynamic_pointer_cast<ui::NavigationController>(d_.presentedController());
    return stack && std::dynamic_pointer_cast<NFPhotoCropViewController>(stack->topViewController());
  });
  d_.advance(std::chrono::seconds(1));
  settle();
  apptest::saveScreenshot(d_, "wrong-crop");
}

}  // namespace wrong_screenshots_test
