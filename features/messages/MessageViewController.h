#pragma once

#include <memory>
#include <vector>

#include "app/base/BaseViewController.h"
#include "models/community/AdviceMessagesSharing.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

// The laid-out rectangles of one message row, computed once by setModel.
class TqnMessageFrameModel {
 public:
  void setModel(std::shared_ptr<TqnMessage> model);
  const std::shared_ptr<TqnMessage>& model() const { return model_; }
  const ui::Rect& logoFrame() const { return logoFrame_; }
  const ui::Rect& titleFrame() const { return titleFrame_; }
  const ui::Rect& timeFrame() const { return timeFrame_; }
  const ui::Rect& contentFrame() const { return contentFrame_; }
  const ui::Rect& backgroundFrame() const { return backgroundFrame_; }
  double cellHeight() const { return cellHeight_; }
  bool isSystemNotice() const;

 private:
  std::shared_ptr<TqnMessage> model_;
  ui::Rect logoFrame_, titleFrame_, timeFrame_, contentFrame_, backgroundFrame_;
  double cellHeight_ = 0;
};

// One message: the kind's icon and a bubble with the title (system notices),
// the time and the text.
class MessageCell : public ui::TableViewCell {
  UI_CLASS(MessageCell, TableViewCell)

 public:
  static constexpr const char* kTimeFormat = "yyyy-MM-dd  HH:mm";
  static constexpr const char* kHint = "<点击查看>";

  MessageCell();
  void setFrameModel(std::shared_ptr<TqnMessageFrameModel> frameModel);
  const std::shared_ptr<TqnMessageFrameModel>& frameModel() const { return frameModel_; }
  const std::shared_ptr<ui::ImageView>& logoView() const { return logoView_; }
  const std::shared_ptr<ui::ImageView>& bgImageView() const { return bgImageView_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::Label>& timeLabel() const { return timeLabel_; }
  const std::shared_ptr<ui::Label>& contentLabel() const { return contentLabel_; }

 private:
  void settingData();
  void settingFrame();

  std::shared_ptr<TqnMessageFrameModel> frameModel_;
  std::shared_ptr<ui::ImageView> logoView_;
  std::shared_ptr<ui::ImageView> bgImageView_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::Label> timeLabel_;
  std::shared_ptr<ui::Label> contentLabel_;
};

// "消息中心": the signed-in user's stored messages, oldest first. Reading
// the list marks every message read and the unread count 0. "清空" deletes
// them all after a confirmation. A tap on an uploaded-book or book message
// fetches the book. Main thread only.
class MessageViewController : public BaseViewController,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate {
  UI_CLASS(MessageViewController, BaseViewController)

 public:
  static constexpr const char* kTitle = "消息中心";
  static constexpr const char* kClearTitle = "清空";
  static constexpr const char* kEmptyText = "您目前没有消息";

  void viewDidLoad() override;
  // Reads the list again from the database and marks everything read.
  void setDataSources();
  // The confirmation, then the clearing.
  void qAction2();

  const std::shared_ptr<ui::TableView>& tabelView() const { return tabelView_; }
  std::shared_ptr<ui::Label> noResultView();
  const std::vector<std::shared_ptr<TqnMessageFrameModel>>& datas() const { return datas_; }

  int tableViewNumberOfRowsInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                    const ui::IndexPath& path) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

 private:
  void createNav();

  std::shared_ptr<ui::TableView> tabelView_;
  std::vector<std::shared_ptr<TqnMessageFrameModel>> datas_;
  std::shared_ptr<ui::Label> noResultView_;
};
