#pragma once

#include <memory>
#include <string>

#include "app/ScreenRegistry.h"
#include "models/book/ZoneAnswers.h"
#include "platform/ui/NavigationController.h"

// How the search screens reach the screens they open by class name, and
// their registration.
namespace SearchScreens {

inline constexpr const char* kReaderScreen = "ReaderViewController";
inline constexpr const char* kUploadCoverScreen = "UploadCoverViewController";
inline constexpr const char* kSeriesSearchScreen = "SeriesSearchViewController";
inline constexpr const char* kRecommendAnswersScreen = "AnswerRecommendViewController";

// Puts the search screens into the screen registry (the series lists and
// the textbook editions among them), with placeholders for the screens they
// open that are not built yet (the reader, the cover upload), each unless a
// screen of that name is registered. Later calls do nothing. Main thread.
void registerScreens();

// A new screen of the class, with the answer to show, pushed animated on
// `navigation`; nothing when the name makes no screen.
void pushReader(ui::NavigationController& navigation, std::shared_ptr<ZoneSelfAnswer> answer);

}  // namespace SearchScreens

// What the lists tell the reader (`setModel:`). The reader answers it; its
// placeholder keeps what it was told.
class AnswerReaderScreen {
 public:
  virtual ~AnswerReaderScreen() = default;
  virtual void setModel(std::shared_ptr<ZoneSelfAnswer> model) = 0;
  virtual std::shared_ptr<ZoneSelfAnswer> model() const = 0;
};

// What the registration-finished page tells the recommended answers
// (`dataSource`) before it pushes them.
class RecommendAnswersScreen {
 public:
  virtual ~RecommendAnswersScreen() = default;
  virtual void setDataSource(std::shared_ptr<ZoneSelfAnswerList> list) = 0;
  virtual std::shared_ptr<ZoneSelfAnswerList> dataSource() const = 0;
};

// What the code result tells the cover step of adding a book: `setType:`
// (2: from a search without result) and `setAnswer:` (the searched code).
class CoverUploadScreen {
 public:
  virtual ~CoverUploadScreen() = default;
  virtual void setType(int type) = 0;
  virtual int type() const = 0;
  virtual void setAnswer(std::shared_ptr<ZoneSelfAnswer> answer) = 0;
  virtual std::shared_ptr<ZoneSelfAnswer> answer() const = 0;
};

// The zone tab's answer-library guide, which the search tab's notice strip
// asks for (`createZoneAnswerPromptView`). The zone screen answers it.
class ZoneAnswerGuideScreen {
 public:
  virtual ~ZoneAnswerGuideScreen() = default;
  virtual void createZoneAnswerPromptView() = 0;
};
