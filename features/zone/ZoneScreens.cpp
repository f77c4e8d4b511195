#include "features/zone/ZoneScreens.h"

#include "features/account/banner/BannerViewController.h"
#include "features/school/UploadImagesViewController.h"
#include "features/school/upload/UploadScreens.h"
#include "features/zone/KPZoneViewController.h"
#include "features/zone/MyAnswerListViewController.h"
#include "features/zone/MyWrongEditViewController.h"
#include "features/zone/MyWrongListViewController.h"
#include "features/zone/paper/MyPaperListViewController.h"
#include "features/zone/paper/PaperDetailViewController.h"
#include "features/zone/PaperScreens.h"

namespace {

class RelaxDetailPlaceholder : public PlaceholderViewController, public RelaxDetailScreen {
 public:
  using PlaceholderViewController::PlaceholderViewController;
  void setModel(std::shared_ptr<RelaxArticleBase> model) override { model_ = std::move(model); }
  std::shared_ptr<RelaxArticleBase> model() const override { return model_; }

 private:
  std::shared_ptr<RelaxArticleBase> model_;
};

bool& registered() {
  static bool done = false;
  return done;
}

}  // namespace

namespace ZoneScreens {

void registerScreens() {
  if (registered()) return;
  registered() = true;
  ScreenRegistry::registerScreen<KPZoneViewController>();
  ScreenRegistry::registerScreen<MyAnswerListViewController>();
  // Adding answers and their page upload.
  UploadScreens::registerScreens();
  // The wrong-question notebook and its editor (which the crop screen makes by name).
  ScreenRegistry::registerScreen<MyWrongListViewController>();
  ScreenRegistry::registerScreen<MyWrongEditViewController>();
  BannerScreens::registerScreen();
  // My papers and a paper's detail.
  ScreenRegistry::registerScreen<MyPaperListViewController>();
  ScreenRegistry::registerScreen<PaperDetailViewController>();
  // The school paper library: its home and a school's papers.
  PaperScreens::registerScreens();
  if (!ScreenRegistry::isRegistered(kRelaxDetailScreen)) {
    ScreenRegistry::registerScreen(kRelaxDetailScreen,
                                   [] { return std::make_shared<RelaxDetailPlaceholder>(kRelaxDetailScreen); });
  }
  for (const char* name : {kMyPapersScreen, kCompositionScreen, kTranslateScreen, kResearchScreen,
                           kBookVersionScreen, kUploadScanScreen, kUploadBookInfoScreen}) {
    if (ScreenRegistry::isRegistered(name)) continue;
    ScreenRegistry::registerScreen(name, [name] { return std::make_shared<PlaceholderViewController>(name); });
  }
}

}  // namespace ZoneScreens
