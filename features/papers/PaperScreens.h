#pragma once

#include <memory>

#include "models/book/ZonePapers.h"

// How the paper library's screens open a paper's detail, which they make by
// class name.
namespace PaperScreens {

inline constexpr const char* kPaperDetailScreen = "PaperDetailViewController";

// Puts the paper library's screens into the registry (the home, a school's
// list and the school chooser) with a placeholder for the paper detail unless one of that
// name is registered. Main thread.
void registerScreens();
// Puts my papers and a paper's detail into the registry; before
// registerScreens, so that the library opens the real detail. Main thread.
void registerMyPapers();

}  // namespace PaperScreens

// What the paper detail is told by the screen that opens it (`setModel:`).
// The detail answers it; its placeholder keeps what it was told.
class PaperDetailScreen {
 public:
  virtual ~PaperDetailScreen() = default;
  virtual void setModel(std::shared_ptr<ZoneSelfPaper> model) = 0;
  virtual std::shared_ptr<ZoneSelfPaper> model() const = 0;
};
