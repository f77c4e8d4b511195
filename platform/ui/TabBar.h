#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

class Image;
class ImageView;
class Label;

// A controller's entry on a tab bar.
struct TabBarItem {
  std::string title;
  std::shared_ptr<const Image> image;
  std::shared_ptr<const Image> selectedImage;
  std::string badgeValue;
  int tag = 0;

  bool empty() const { return title.empty() && !image && !selectedImage; }
};

// One entry's button on the bar: its image over its title, the selected
// image and colour while selected. The touch is left to the bar.
class TabBarButton : public View {
  UI_CLASS(TabBarButton, View)

 public:
  static constexpr double kTitleFontSize = 10;

  TabBarButton();
  const TabBarItem& item() const { return item_; }
  void setItem(const TabBarItem& item);
  bool isSelected() const { return selected_; }
  void setSelected(bool selected);
  // What shows now: the selected image while selected (when there is one).
  std::shared_ptr<const Image> currentImage() const;
  Color currentTitleColor() const;
  const std::shared_ptr<ImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }

  void layoutSubviews() override;

 private:
  void refresh();

  TabBarItem item_;
  bool selected_ = false;
  std::shared_ptr<ImageView> imageView_;
  std::shared_ptr<Label> titleLabel_;
};

// The strip of tab buttons at the bottom of a tab bar controller. A touch
// that ends on a button reports its index; the controller decides the rest.
class TabBar : public View {
  UI_CLASS(TabBar, View)

 public:
  static constexpr double kHeight = 49;

  TabBar();

  const std::vector<TabBarItem>& items() const { return items_; }
  void setItems(std::vector<TabBarItem> items);
  // -1 when nothing is selected.
  int selectedIndex() const { return selectedIndex_; }
  void setSelectedIndex(int index);
  const std::vector<std::shared_ptr<TabBarButton>>& buttons() const { return buttons_; }

  // Translucent bars lie over the content; opaque ones take their height from it.
  bool isTranslucent() const { return translucent_; }
  void setTranslucent(bool translucent) { translucent_ = translucent; }

  // Title colours of every bar in the process (the platform's appearance setting).
  static Color normalTitleColor();
  static void setNormalTitleColor(const Color& color);
  static Color selectedTitleColor();
  static void setSelectedTitleColor(const Color& color);
  // The translucency asked of every bar through the platform's appearance
  // setting, apart from each bar's own flag; false until set.
  static bool appearanceTranslucent();
  static void setAppearanceTranslucent(bool translucent);

  // The item under `point` (bar coordinates), or -1.
  int itemIndexAt(Point point) const;
  std::function<void(int index)> onItemTapped;

  void layoutSubviews() override;
  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void touchesCancelled(const TouchSet& touches, const Event& event) override;

 private:
  int indexOfTouch(const TouchSet& touches) const;

  std::vector<TabBarItem> items_;
  std::vector<std::shared_ptr<TabBarButton>> buttons_;
  int selectedIndex_ = -1;
  int touchDownIndex_ = -1;
  bool translucent_ = true;
};

}  // namespace ui
