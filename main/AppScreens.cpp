#include "main/AppScreens.h"

#include "app/ScreenRegistry.h"
#include "features/adverts/AdvertManagerImpl.h"
#include "features/account/AccountScreens.h"
#include "features/feedback/FeedbackScreens.h"
#include "features/community/ArticleScreens.h"
#include "features/translate/WritingToolsScreens.h"
#include "features/composition/CompositionScreens.h"
#include "features/schools/SchoolScreens.h"
#include "features/wrongbook/ImageCropAdjustments.h"
#include "features/search/common/SearchScreens.h"
#include "features/reader/ReaderViewController.h"
#include "features/papers/PaperScreens.h"
#include "features/wrongbook/WrongbookScreens.h"
#include "features/zone/ZoneScreens.h"

void AppScreens::registerScreens() {
  // The shell's placeholders first, then every built screen in their place.
  ScreenRegistry::registerScreens();
  ReaderViewController::registerScreen();
  SearchScreens::registerScreens();
  // The notebook, my papers and the paper library, before the zone that opens them.
  WrongbookScreens::registerScreens();
  PaperScreens::registerMyPapers();
  PaperScreens::registerScreens();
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
