/*
 * Declares the views a feedback thread is drawn with: a header for the entry that started it and a
 * cell for one reply. A reply reaches its cell wrapped in a layout object, which holds the reply
 * together with the rectangles of its parts and the height of the row. The height can therefore be
 * read from the layout object before a cell exists. The header takes the model directly, borrows
 * the common entry views from AdviceEntryViews and adds its own buttons.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "features/feedback/AdviceEntryViews.h"
#include "models/community/AdviceMessagesSharing.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// The layout of one reply of a thread, worked out once when its reply is set.
class AdviceFrameModel {
 public:
  // The frames and the height are private and have no setters of their own, so they are meant to
  // change only together with the reply. Set the model before reading them.
  void setModel(std::shared_ptr<TqnAdvice> model);
  const std::shared_ptr<TqnAdvice>& model() const { return model_; }
  const ui::Rect& iconFrame() const { return iconFrame_; }
  const ui::Rect& nameFrame() const { return nameFrame_; }
  const ui::Rect& timeFrame() const { return timeFrame_; }
  const ui::Rect& numsFrame() const { return numsFrame_; }
  const ui::Rect& descFrame() const { return descFrame_; }
  const ui::Rect& lineFrame() const { return lineFrame_; }
  double cellHeight() const { return cellHeight_; }

 private:
  std::shared_ptr<TqnAdvice> model_;
  ui::Rect iconFrame_, nameFrame_, timeFrame_, numsFrame_, descFrame_, lineFrame_;
  // Stays 0 until a reply has been set, so an empty layout object asks for no room.
  double cellHeight_ = 0;
};

// The entry at the top of a thread: the sender, the feedback, the service's
// answer, the reply count and the praise, trample and collect buttons.
class AdviceDetailHeaderView : public ui::View, public AdviceEntryViews {
  UI_CLASS(AdviceDetailHeaderView, View)

 public:
  static constexpr const char* kPraisePrompt = "赞一下";
  static constexpr const char* kTramplePrompt = "踩一下";
  static constexpr const char* kCollectTitle = "收藏";
  static constexpr const char* kCollectedTitle = "已收藏";

  AdviceDetailHeaderView();
  // Also sets its own height to fit the texts.
  void setModel(std::shared_ptr<TqnAdvice> model);
  const std::shared_ptr<TqnAdvice>& model() const { return model_; }
  void layoutSubviews() override;

  // These getters lock weak pointers, so each returns null once nothing else owns the button. Test
  // the result before using it.
  std::shared_ptr<ui::Button> numsBtn() const { return numsBtn_.lock(); }
  std::shared_ptr<ui::Button> zanBtn() const { return zanBtn_.lock(); }
  std::shared_ptr<ui::Button> caiBtn() const { return caiBtn_.lock(); }
  std::shared_ptr<ui::Button> collectionBtn() const { return collectionBtn_.lock(); }

 private:
  std::shared_ptr<TqnAdvice> model_;
  // Weak because the header does not own its buttons through these members; something else, such
  // as the view tree, must keep them alive.
  std::weak_ptr<ui::Button> numsBtn_;
  std::weak_ptr<ui::Button> zanBtn_;
  std::weak_ptr<ui::Button> caiBtn_;
  std::weak_ptr<ui::Button> collectionBtn_;
};

// One reply of a thread, numbered as its floor ("%i楼").
class AdviceDetailCell : public ui::TableViewCell {
  UI_CLASS(AdviceDetailCell, TableViewCell)

 public:
  static constexpr const char* kIdentifier = "AdviceDetailCell";
  AdviceDetailCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

  // Stores the number and touches no label, so this call alone does not change the floor shown on
  // screen.
  void setIndex(std::int64_t index) { index_ = index; }
  std::int64_t index() const { return index_; }
  void setFrameModel(std::shared_ptr<AdviceFrameModel> frameModel);
  const std::shared_ptr<AdviceFrameModel>& frameModel() const { return frameModel_; }

  // The cell shares ownership of its views, unlike the header above. These references stay valid
  // as long as the cell itself does.
  const std::shared_ptr<ui::ImageView>& iconView() const { return iconView_; }
  const std::shared_ptr<ui::Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<ui::Label>& timeLabel() const { return timeLabel_; }
  const std::shared_ptr<ui::Label>& numsLabel() const { return numsLabel_; }
  const std::shared_ptr<ui::Label>& descLabel() const { return descLabel_; }

 private:
  std::int64_t index_ = 0;
  // Shared with whoever made it, so the layout stays alive while the cell shows it even if the
  // list it came from is replaced.
  std::shared_ptr<AdviceFrameModel> frameModel_;
  std::shared_ptr<ui::ImageView> iconView_;
  std::shared_ptr<ui::Label> nameLabel_;
  std::shared_ptr<ui::Label> timeLabel_;
  std::shared_ptr<ui::Label> numsLabel_;
  std::shared_ptr<ui::Label> descLabel_;
  std::shared_ptr<ui::View> lineView_;
};
