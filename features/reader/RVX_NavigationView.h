#pragma once

#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

class RVX_NavigationView;

class RVX_NavigationViewDelegate {
 public:
  virtual ~RVX_NavigationViewDelegate() = default;
  virtual void navigationViewDidClickBackBtn(RVX_NavigationView& view) = 0;
  virtual void navigationViewDidClickSettingBtn(RVX_NavigationView& view) = 0;
};

// The reader's own top bar: back, the book's title and "设置". In portrait
// its contents sit under the status bar; in landscape (no status bar) they
// fill the bar. Main thread only.
class RVX_NavigationView : public ui::View {
  UI_CLASS(RVX_NavigationView, View)

 public:
  static constexpr const char* kSettingTitle = "设置";

  explicit RVX_NavigationView(const ui::Rect& frame = {});

  void layoutSubviews() override;

  const std::string& title() const { return title_; }
  void setTitle(const std::string& title);

  std::shared_ptr<RVX_NavigationViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<RVX_NavigationViewDelegate> delegate) { delegate_ = std::move(delegate); }

  const std::shared_ptr<ui::Button>& leftBtn() const { return leftBtn_; }
  const std::shared_ptr<ui::Button>& rightBtn() const { return rightBtn_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::View>& bottomLine() const { return bottomLine_; }

 private:
  std::string title_;
  std::weak_ptr<RVX_NavigationViewDelegate> delegate_;
  std::shared_ptr<ui::Button> leftBtn_;
  std::shared_ptr<ui::Button> rightBtn_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::View> bottomLine_;
};
