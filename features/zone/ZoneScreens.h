#pragma once

#include <memory>

#include "app/ScreenRegistry.h"
#include "models/community/RelaxArticles.h"

// How the zone's screens reach the screens they open by class name, and their
// registration.
namespace ZoneScreens {

inline constexpr const char* kMyAnswersScreen = "MyAnswerListViewController";
inline constexpr const char* kMyPapersScreen = "MyPaperListViewController";
inline constexpr const char* kMyWrongScreen = "MyWrongListViewController";
inline constexpr const char* kCompositionScreen = "CompositionViewController";
inline constexpr const char* kTranslateScreen = "TranslateViewController";
inline constexpr const char* kRelaxDetailScreen = "RelaxDetailViewController";
inline constexpr const char* kResearchScreen = "ResearchViewController";
inline constexpr const char* kBookVersionScreen = "MyBookVersionViewController";
inline constexpr const char* kUploadScanScreen = "UploadScanViewController";
inline constexpr const char* kUploadBookInfoScreen = "UploadBookInfoViewController";

// Puts the zone's screens into the registry (the zone tab over its
// placeholder, my answers, the page upload's face, the banner page) with
// placeholders for the screens they open that are not registered yet (the
// notebook and my papers register themselves: WrongbookScreens, PaperScreens).
// Later calls do nothing. Main thread.
void registerScreens();

}  // namespace ZoneScreens

// What the zone tells the relax article it opens (`setModel:`). The article
// screen answers it; its placeholder keeps what it was told.
class RelaxDetailScreen {
 public:
  virtual ~RelaxDetailScreen() = default;
  virtual void setModel(std::shared_ptr<RelaxArticleBase> model) = 0;
  virtual std::shared_ptr<RelaxArticleBase> model() const = 0;
};
