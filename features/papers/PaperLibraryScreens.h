#pragma once

#include <memory>

#include "models/community/AreasAndSchools.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

// How the school chooser reaches the paper screens of the zone, which it
// makes by class name and may not include.
namespace PaperLibraryScreens {

inline constexpr const char* kPaperHomeScreen = "PaperHomeViewController";
inline constexpr const char* kSchoolPaperListScreen = "SchoolPaperListViewController";
inline constexpr const char* kSchoolBadgeScreen = "SchoolBadgeViewController";

// The screen directly below `screen` on its navigation stack (null: none),
// which decides where a chosen school goes.
inline std::shared_ptr<ui::ViewController> screenBelow(const ui::ViewController& screen) {
  auto navigation = screen.navigationController();
  if (!navigation) return nullptr;
  const auto& stack = navigation->viewControllers();
  for (std::size_t i = 1; i < stack.size(); ++i) {
    if (stack[i].get() == &screen) return stack[i - 1];
  }
  return nullptr;
}

}  // namespace PaperLibraryScreens

// What a school's paper list answers: the school to show, and the restart
// of its list for that school (from the first page, filters kept).
class SchoolPaperListScreen {
 public:
  virtual ~SchoolPaperListScreen() = default;
  virtual void setSchool(std::shared_ptr<ZoneRecommendSchool> school) = 0;
  virtual const std::shared_ptr<ZoneRecommendSchool>& school() const = 0;
  virtual void updateInfo() = 0;
};
