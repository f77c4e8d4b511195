#include "app/AppScreens.h"

#include "app/ScreenRegistry.h"
#include "features/account/advert/AdvertManagerImpl.h"
#include "features/account/common/AccountScreens.h"
#include "features/account/feedback/FeedbackScreens.h"
#include "features/articles/ArticleScreens.h"
#include "features/articles/common/WritingToolsScreens.h"
#include "features/composition/CompositionScreens.h"
#include "features/school/SchoolScreens.h"
#include "features/school/camera/ImageCropAdjustments.h"
#include "features/search/common/SearchScreens.h"
#include "features/search/reader/ReaderViewController.h"
#include "features/zone/ZoneScreens.h"

void AppScreens::registerScreens() {
  // The shell's placeholders first, then every built screen in their place.
  ScreenRegistry::registerScreens();
  ReaderViewController::registerScreen();
  SearchScreens::registerScreens();
  ZoneScreens::registerScreens();
  // The account screens: login, registration, profile and head image.
  AccountScreens::registerScreens();
  // The school choice chain and the school pages.
  SchoolScreens::registerScreens();
  // The composition tool: its home (the zone's entry), search, skills, materials and detail.
  CompositionScreens::registerScreens();
  // The community: article comments, details, themes and the tab.
  ArticleScreens::registerScreens();
  // The translation and the questionnaire.
  WritingToolsScreens::registerScreens();
  // The feedback tab with its advice lists and threads.
  FeedbackScreens::registerScreens();
  // The crop view's and crop toolbar's adjustments, before any is made.
  ImageCropAdjustments::install();
}

void AppScreens::installServices() {
  // The advert system: the managers of the splashes, the lists and the zone.
  AdvertManagerImpl::install();
  // Sharing and push messages: the share manager and the payload handling.
  AccountScreens::installServices();
}
