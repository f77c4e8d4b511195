#pragma once

#include <memory>

#include "app/share/TqnSharing.h"
#include "app/views/TqnBottomAlertView.h"

// The bottom share sheet with the five share targets. A target's tap tells
// the share delegate the target's share type (200 to 204, the button's tag
// itself), then the sheet closes; a delegate that is gone hears nothing and
// the sheet closes all the same. Made for one showing. Main thread only.
class TqnShareAlertView : public TqnBottomAlertView, public TqnShareAlertViewProtocol {
  UI_CLASS(TqnShareAlertView, TqnBottomAlertView)

 public:
  static std::shared_ptr<TqnShareAlertView> shareAlertView();

  void setShareDelegate(std::weak_ptr<TqnShareAlertViewDelegate> delegate) override {
    shareDelegate_ = std::move(delegate);
  }
  std::shared_ptr<TqnShareAlertViewDelegate> shareDelegate() const { return shareDelegate_.lock(); }
  void showInView(const std::shared_ptr<ui::View>& view) override { TqnBottomAlertView::showInView(view); }
  void btnAction(ui::Button& button) override;

 private:
  std::weak_ptr<TqnShareAlertViewDelegate> shareDelegate_;
};
