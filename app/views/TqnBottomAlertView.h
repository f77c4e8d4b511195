#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/View.h"

class TqnBottomAlertViewDelegate {
 public:
  virtual ~TqnBottomAlertViewDelegate() = default;
  // The tapped icon's index, from 0.
  virtual void bottomAlertViewClickedButtonAtIndex(long index) { (void)index; }
};

// A bottom sheet with one row of icon buttons (a picture with a caption
// under it) and a wide red "取消" button. An icon tells the delegate its
// index and closes the sheet; the cancel button and a tap anywhere else close
// it without a word. Subclasses (the share panel) make themselves through
// alertViewWithImgNames<Subclass> and override btnAction. Shown once. Main thread only.
class TqnBottomAlertView : public ui::View {
  UI_CLASS(TqnBottomAlertView, View)

 public:
  static constexpr int kFirstIconTag = 200;
  static constexpr double kIconWidth = 52;
  static constexpr double kIconHeight = 70;
  static constexpr double kIconTop = 30;
  static constexpr double kSlideSeconds = 0.25;
  static constexpr const char* kCancelTitle = "取消";

  // `initWithFrame:`: the backdrop, the two taps that close it, the panel and the cancel button.
  explicit TqnBottomAlertView(const ui::Rect& frame = {});

  // A new sheet of the class `T` with one icon per image name; the caption
  // of icon i is titles[i] (none when the titles run short).
  template <class T = TqnBottomAlertView>
  static std::shared_ptr<T> alertViewWithImgNames(const std::vector<std::string>& imageNames,
                                                  const std::vector<std::string>& titles) {
    auto sheet = std::make_shared<T>();
    sheet->setUpBtnWithImgNames(imageNames, titles);
    return sheet;
  }

  void layoutSubviews() override;
  void setUpBtnWithImgNames(const std::vector<std::string>& imageNames, const std::vector<std::string>& titles);

  // A null view means the key window. The panel slides in at the first layout.
  void showInView(const std::shared_ptr<ui::View>& view);
  void show();
  // Slides the panel out, then leaves the view; the backdrop does not fade.
  void dismiss();
  // An icon's action: the delegate hears tag - 200, then the sheet closes.
  virtual void btnAction(ui::Button& button);

  std::shared_ptr<TqnBottomAlertViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<TqnBottomAlertViewDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<ui::View> bottomView() const { return bottomView_.lock(); }
  const std::vector<std::shared_ptr<ui::Button>>& buttonsArray() const { return buttonsArray_; }
  const std::shared_ptr<ui::Button>& cancelBtn() const { return cancelBtn_; }

 protected:
  void didMoveToSuperview() override;

 private:
  void createCancelBtn();

  std::weak_ptr<TqnBottomAlertViewDelegate> delegate_;
  std::weak_ptr<ui::View> bottomView_;
  std::vector<std::shared_ptr<ui::Button>> buttonsArray_;
  std::shared_ptr<ui::Button> cancelBtn_;
};
