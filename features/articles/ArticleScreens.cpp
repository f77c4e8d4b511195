/*
 * Makes the four community screens known to the screen registry, once per process.
 */
#include "features/articles/ArticleScreens.h"

#include "app/ScreenRegistry.h"
#include "features/articles/RelaxCommentBaseViewController.h"
#include "features/articles/KPRelaxViewController.h"
#include "features/articles/RelaxDetailViewController.h"
#include "features/articles/RelaxThemeViewController.h"

namespace ArticleScreens {

void registerScreens() {
  static bool done = false;
  if (done) return;
  // Set before registering, so a nested call would return at once. The flag has no lock and relies
  // on main-thread use.
  done = true;
  ScreenRegistry::registerScreen<RelaxCommentViewController>();
  ScreenRegistry::registerScreen<RelaxDetailViewController>();
  ScreenRegistry::registerScreen<RelaxThemeViewController>();
  ScreenRegistry::registerScreen<KPRelaxViewController>();
}

}  // namespace ArticleScreens
