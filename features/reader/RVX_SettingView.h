#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "framework/model/AQBaseModel.h"
#include "models/book/ZoneAnswers.h"
#include "models/book/ZonePapers.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/View.h"

class RVX_SettingView;

class RVX_SettingViewDelegte {
 public:
  virtual ~RVX_SettingViewDelegte() = default;
  // `setttingView:settingWithActionType:completion:`: kPortrait, kLandscape,
  // kReport and kAddPages without completion; kPublic with one that flips
  // the public row.
  virtual void setttingView(RVX_SettingView& view, unsigned settingWithActionType,
                            std::function<void()> completion) = 0;
};

// The small panel under the top bar's "设置": the reading mode (landscape /
// portrait) and, by whose item it is, "举报", an add-pages row and a
// public/private row. It serves the answer reader and, with a paper, the
// test-paper detail (no reading mode there). Main thread only.
class RVX_SettingView : public ui::View {
  UI_CLASS(RVX_SettingView, View)

 public:
  static constexpr unsigned kPortrait = 0;
  static constexpr unsigned kLandscape = 1;
  static constexpr unsigned kReport = 3;
  static constexpr unsigned kPublic = 4;
  static constexpr unsigned kAddPages = 5;
  static constexpr const char* kBackground = "reader_setting_bg";
  // The bubble's pointer above the rows.
  static constexpr double kTopMargin = 7;

  // The size is the background picture's; the origin is kept.
  explicit RVX_SettingView(const ui::Rect& frame = {});

  void layoutSubviews() override;

  // One row's height: (picture height - 7 - 2 pixels) / 3, rounded down.
  double rowHeight() const { return rowHeight_; }

  const QModelPtr& model() const { return model_; }
  // A ZoneSelfAnswer or a ZoneSelfPaper.
  void setModel(QModelPtr model);
  const std::shared_ptr<ZoneSelfAnswer>& answerModel() const { return answerModel_; }
  unsigned answerType() const { return answerType_; }
  void setAnswerType(unsigned type);
  const std::shared_ptr<ZoneSelfPaper>& paperModel() const { return paperModel_; }
  unsigned paperType() const { return paperType_; }
  void setPaperType(unsigned type);
  long friendVisible() const { return friendVisible_; }
  // The public row shows its selected title ("私密…") exactly when not 0.
  void setFriendVisible(long value);

  std::shared_ptr<RVX_SettingViewDelegte> settingDelegate() const { return settingDelegate_.lock(); }
  void setSettingDelegate(std::weak_ptr<RVX_SettingViewDelegte> delegate) { settingDelegate_ = std::move(delegate); }

  const std::shared_ptr<ui::ImageView>& bgView() const { return bgView_; }
  const std::shared_ptr<ui::SegmentedControl>& deviceOrientationControl() const { return deviceOrientationControl_; }
  const std::shared_ptr<ui::Button>& reportBtn() const { return reportBtn_; }
  const std::shared_ptr<ui::Button>& addBtn() const { return addBtn_; }
  const std::shared_ptr<ui::Button>& showFriendBtn() const { return showFriendBtn_; }
  const std::shared_ptr<ui::View>& line1() const { return line1_; }
  const std::shared_ptr<ui::View>& line2() const { return line2_; }

 private:
  void setAnswerModel(const std::shared_ptr<ZoneSelfAnswer>& answer);
  void setPaperModel(const std::shared_ptr<ZoneSelfPaper>& paper);
  void setHeight(double height);
  void deviceOrientationControlChange();
  void send(unsigned type);
  static std::shared_ptr<ui::Button> createButtonWithTitle(const std::string& title,
                                                           const std::optional<std::string>& selectedTitle,
                                                           unsigned type);

  double rowHeight_ = 0;
  QModelPtr model_;
  std::shared_ptr<ZoneSelfAnswer> answerModel_;
  unsigned answerType_ = 0;
  std::shared_ptr<ZoneSelfPaper> paperModel_;
  unsigned paperType_ = 0;
  long friendVisible_ = 0;
  std::weak_ptr<RVX_SettingViewDelegte> settingDelegate_;
  std::shared_ptr<ui::ImageView> bgView_;
  std::shared_ptr<ui::SegmentedControl> deviceOrientationControl_;
  std::shared_ptr<ui::Button> reportBtn_;
  std::shared_ptr<ui::Button> addBtn_;
  std::shared_ptr<ui::Button> showFriendBtn_;
  std::shared_ptr<ui::View> line1_;
  std::shared_ptr<ui::View> line2_;
};
