/*
 * Makes the search screens available by name and opens the reader for an answer. registerScreens
 * has to run before a screen is requested from the registry; it adds the real screens first and
 * then fills the names of the reader and the cover upload if nothing holds them yet. pushReader
 * relies only on the reader's interface, so a placeholder and a full screen work alike.
 */
#include "features/search/common/SearchScreens.h"

#include "features/search/code/CodeResultViewController.h"
#include "features/search/code/InputCodeSearchViewController.h"
#include "features/search/history/HistoryViewController.h"
#include "features/search/home/KPSearchViewController.h"
#include "features/search/keyword/KeywordSearchViewController.h"
#include "features/search/recommend/AnswerRecommendViewController.h"
#include "features/search/results/SearchResultViewController.h"
#include "features/search/scan/ScanSearchViewController.h"
#include "features/search/series/SeriesResultViewController.h"
#include "features/search/series/SeriesSearchViewController.h"
#include "features/search/version/BookVersionSettingViewController.h"
#include "features/search/version/MyBookVersionViewController.h"

namespace {

// Stands for the reader and the cover upload until they are built, keeping
// what the search screens tell them.
class SearchPlaceholder : public PlaceholderViewController, public AnswerReaderScreen, public CoverUploadScreen {
 public:
  using PlaceholderViewController::PlaceholderViewController;

  // The setters only store: a later value replaces the earlier one, and the answer is shared with
  // the caller, not copied.
  void setModel(std::shared_ptr<ZoneSelfAnswer> model) override { model_ = std::move(model); }
  std::shared_ptr<ZoneSelfAnswer> model() const override { return model_; }
  void setType(int type) override { type_ = type; }
  int type() const override { return type_; }
  void setAnswer(std::shared_ptr<ZoneSelfAnswer> answer) override { answer_ = std::move(answer); }
  std::shared_ptr<ZoneSelfAnswer> answer() const override { return answer_; }

 private:
  std::shared_ptr<ZoneSelfAnswer> model_;
  int type_ = 0;
  std::shared_ptr<ZoneSelfAnswer> answer_;
};

// Returns a reference to a local static, so the flag exists from the first call on and the caller
// can set it through the result.
bool& registered() {
  static bool done = false;
  return done;
}

}  // namespace

namespace SearchScreens {

void registerScreens() {
  // Later calls do nothing, so the registration may be requested from several places.
  if (registered()) return;
  registered() = true;
  ScreenRegistry::registerScreen<KPSearchViewController>();
  ScreenRegistry::registerScreen<KeywordSearchViewController>();
  ScreenRegistry::registerScreen<SearchResultViewController>();
  ScreenRegistry::registerScreen<ScanSearchViewController>();
  ScreenRegistry::registerScreen<InputCodeSearchViewController>();
  ScreenRegistry::registerScreen<CodeResultViewController>();
  ScreenRegistry::registerScreen<HistoryViewController>();
  ScreenRegistry::registerScreen<AnswerRecommendViewController>();
  ScreenRegistry::registerScreen<SeriesSearchViewController>();
  ScreenRegistry::registerScreen<SeriesResultViewController>();
  ScreenRegistry::registerScreen<MyBookVersionViewController>();
  ScreenRegistry::registerScreen<BookVersionSettingViewController>();
  for (const char* name : {kReaderScreen, kUploadCoverScreen}) {
    // A screen already registered under the name is kept, so a real reader or upload screen takes
    // precedence if it registers before this runs.
    if (ScreenRegistry::isRegistered(name)) continue;
    // The name is captured by value, because the loop variable is gone by the time the factory is
    // called. Each call makes a new placeholder, so no state passes from one opening to the next.
    ScreenRegistry::registerScreen(name, [name] { return std::make_shared<SearchPlaceholder>(name); });
  }
}

// The registry returns a general screen, and the cast finds its reader interface. Both pointers
// refer to one object: the answer is set through the first and the screen is pushed through the
// second.
void pushReader(ui::NavigationController& navigation, std::shared_ptr<ZoneSelfAnswer> answer) {
  auto screen = ScreenRegistry::create(kReaderScreen);
  auto reader = std::dynamic_pointer_cast<AnswerReaderScreen>(screen);
  // Covers both a name that yields no screen and a screen without the reader interface; nothing is
  // pushed in either case.
  if (!reader) return;
  // Set before the push, so the reader has its answer when it comes on screen.
  reader->setModel(std::move(answer));
  navigation.pushViewController(screen, true);
}

}  // namespace SearchScreens
