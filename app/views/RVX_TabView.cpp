/*
 * Builds a row of equally wide tabs from a list of titles, with a red line under the selected one.
 * Titles and show flags both lead to setDataSource, which replaces the buttons, restores the
 * selection and lays out the row. A button's tag is its position in the full title list, so the
 * index told to the delegate does not shift when other tabs are hidden. Presses and selections
 * made in code meet in select, which records the index, moves the line and tells the delegate.
 */
#include "app/views/RVX_TabView.h"

#include <algorithm>

#include "app/utils/ViewExtension.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Screen.h"

namespace {

const ui::Color kTabTitleColor = ui::Color::rgb(57 / 255.0, 57 / 255.0, 57 / 255.0);
const ui::Color kTabRed = ui::Color::rgb(255 / 255.0, 51 / 255.0, 58 / 255.0);
const ui::Color kSeparatorColor = ui::Color::rgb(148 / 255.0, 147 / 255.0, 148 / 255.0);

}  // namespace

RVX_TabView::RVX_TabView(const ui::Rect& frame) : View(frame) {
  setBackgroundColor(ui::Color::white());
  auto line = std::make_shared<ui::View>();
  line->setBackgroundColor(kTabRed);
  line->setHidden(true);
  addSubview(line);
  redLine_ = line;
}

void RVX_TabView::setShowDataSource(std::optional<std::vector<bool>> flags) {
  showDataSource_ = std::move(flags);
  // Flags given before the titles are only stored, and take effect when the titles arrive.
  if (!dataSource_.empty()) setDataSource(dataSource_);
}

void RVX_TabView::setDataSource(const std::vector<std::string>& titles) {
  // A copy: rebuilding from the show flags passes our own titles in.
  const std::vector<std::string> given = titles;
  dataSource_ = given;
  if (given.empty()) return;
  removeSubviews();
  for (std::size_t i = 0; i < given.size(); ++i) {
    // Without flags every title shows. With flags, a title past the end of the list is hidden:
    // three titles with {true, false} leave only the first.
    const bool shown = !showDataSource_ || (i < showDataSource_->size() && (*showDataSource_)[i]);
    if (!shown) continue;
    auto button = createButtonItemWithTitle(given[i], static_cast<int>(i));
    addSubview(button);
    buttons_.push_back(std::move(button));
  }
  // Written as j + 1 < size because size - 1 would wrap around for an empty unsigned count. Three
  // buttons get two separators.
  for (std::size_t j = 0; j + 1 < buttons_.size(); ++j) {
    auto separator = createSeparatorView();
    addSubview(separator);
    separators_.push_back(std::move(separator));
  }
  // At -1 nothing is selected yet, and the first shown tab is taken only if autoSelected_ is set.
  // Otherwise the remembered index is selected again if its tab is shown. removeSubviews has
  // cleared selectedBtn_, so buttonClick does not return early and the delegate is told again.
  if (selectedIndex_ == -1) {
    if (autoSelected_ && !buttons_.empty()) buttonClick(*buttons_.front(), false);
  } else if (auto button = buttonWithTag(selectedIndex_)) {
    buttonClick(*button, false);
  }
  // The new buttons had no frames when the selection was restored, so the line gets its real place
  // and width only here.
  updateSubViewsFrame();
}

void RVX_TabView::setSelectedIndex(long index) {
  // Stored before the range check, so an index set ahead of the titles is applied when
  // setDataSource runs.
  selectedIndex_ = index;
  if (index < 0 || index >= static_cast<long>(dataSource_.size())) return;
  // Goes straight to select, so unlike a press it tells the delegate even when the tab is already
  // selected.
  if (auto button = buttonWithTag(index)) select(button, false);
}

// The tag of the first shown tab, which is 1 when only title 0 is hidden.
long RVX_TabView::firstIndex() const { return buttons_.empty() ? 0 : buttons_.front()->tag(); }

void RVX_TabView::removeSubviews() {
  for (const auto& button : buttons_) button->removeFromSuperview();
  for (const auto& separator : separators_) separator->removeFromSuperview();
  buttons_.clear();
  separators_.clear();
  selectedBtn_.reset();
}

double RVX_TabView::tabWidth() const {
  const auto k = static_cast<double>(buttons_.size());
  // The separators' pixels are taken off first: 3 tabs on 320 points with a pixel of 0.5 are (320
  // - 1) / 3, about 106.3 wide. The check on k avoids a division by zero.
  return k > 0 ? (bounds().width() - ui::Screen::pixel() * (k - 1)) / k : 0;
}

void RVX_TabView::updateSubViewsFrame() {
  const double h = bounds().height();
  const double p = ui::Screen::pixel();
  const double b = tabWidth();
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    buttons_[i]->setFrame({static_cast<double>(i) * (b + p), 0, b, h - kLineHeight});
  }
  for (std::size_t i = 0; i < separators_.size(); ++i) {
    separators_[i]->setFrame({b + static_cast<double>(i) * (b + p), 0, p, h});
  }
  auto line = redLine_.lock();
  if (!line) return;
  auto selected = selectedBtn_.lock();
  line->setHidden(!selected);
  line->setFrame({selected ? selected->frame().x() : 0, h - kLineHeight, b, kLineHeight});
  // Buttons and separators are added after the line, so it is raised above them again.
  bringSubviewToFront(line);
}

void RVX_TabView::layoutSubviews() {
  ui::View::layoutSubviews();
  updateSubViewsFrame();
}

std::shared_ptr<RVX_TabButton> RVX_TabView::createButtonItemWithTitle(const std::string& title, int tag) {
  auto button = std::make_shared<RVX_TabButton>();
  button->setTitle(title);
  button->titleLabel()->setFont(ui::Font::systemFont(15));
  button->setTitleColor(kTabTitleColor);
  button->setTitleColor(kTabRed, ui::ControlState::Selected);
  button->setAdjustsImageWhenHighlighted(false);
  button->setTag(tag);
  // The handler finds the strip through the button's ancestors and captures nothing, so a button
  // does not keep its own strip alive.
  button->addTarget(
      [](ui::Control& sender) {
        // Held while it runs: the delegate may let the strip go.
        if (auto strip = ViewExtension::ancestorOfKind<RVX_TabView>(sender)) {
          strip->buttonClick(static_cast<ui::Button&>(sender));
        }
      },
      ui::ControlEvent::TouchDown);
  return button;
}

std::shared_ptr<ui::View> RVX_TabView::createSeparatorView() {
  auto separator = std::make_shared<ui::View>();
  separator->setBackgroundColor(kSeparatorColor);
  separator->setHidden(true);
  return separator;
}

void RVX_TabView::buttonClick(ui::Button& button, bool animated) {
  // Pressing the selected tab again does nothing, and the delegate is not told.
  if (selectedBtn_.lock().get() == &button) return;
  // Finds the shared pointer that select needs, and ignores a button that is not in the current
  // row.
  auto found = std::find_if(buttons_.begin(), buttons_.end(),
                            [&](const auto& candidate) { return candidate.get() == &button; });
  if (found == buttons_.end()) return;
  select(*found, animated);
}

void RVX_TabView::select(const std::shared_ptr<RVX_TabButton>& button, bool animated) {
  selectedIndex_ = button->tag();
  if (auto previous = selectedBtn_.lock()) previous->setSelected(false);
  selectedBtn_ = button;
  button->setSelected(true);
  if (auto line = redLine_.lock()) {
    line->setHidden(false);
    auto move = [&] {
      ui::Rect frame = line->frame();
      frame.origin.x = button->frame().x();
      line->setFrame(frame);
    };
    if (animated) {
      ui::animate(kSlideSeconds, move);
    } else {
      move();
    }
  }
  // Comes last, so the delegate already sees the new index and button state when it is called.
  if (auto listener = delegate_.lock()) listener->tabView(*this, button->tag());
}

std::shared_ptr<RVX_TabButton> RVX_TabView::buttonWithTag(long tag) const {
  for (const auto& button : buttons_) {
    if (button->tag() == tag) return button;
  }
  return nullptr;
}
