#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/base/BaseTableViewCell.h"
#include "models/community/RelaxArticles.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

class AdvertView;
class RelaxLayout;

// The row family of every article list in the community (category pages,
// theme lists, related articles) and of the advert rows mixed into them and
// into the search lists. The base builds the common subviews; which subclass
// shows an article is named by cellIdentifierForRow, which is also the class
// name the cell is made by. Every setModel sets every text, picture and tag
// it controls, since cells are reused. Main thread only.
class RelaxBaseCell : public BaseTableViewCell {
  UI_CLASS(RelaxBaseCell, BaseTableViewCell)

 public:
  static constexpr const char* kFirstCell = "RelaxFirstCell";
  static constexpr const char* kSecondCell = "RelaxSecondCell";
  static constexpr const char* kAdvertCell = "RelaxAdvertCell";
  static constexpr const char* kTopImage = "relax_tag_top";
  static constexpr const char* kChoiceImage = "relax_tag_choice";
  static constexpr const char* kThemeImage = "relax_theme_logo";
  static constexpr const char* kImageDefault = "relax_image_default";
  static constexpr const char* kWideImageDefault = "relax_imagewidth_default";
  static constexpr const char* kThemeCountFormat = "条内容";

  RelaxBaseCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

  // "RelaxAdvertCell" for layout type -1; "RelaxFirstCell" for an article
  // without a picture; "RelaxSecondCell" for layout type 0; else "RelaxFirstCell".
  static std::string cellIdentifierForRow(const RelaxArticleBase& article);

  // Cells made by class name: the three of the family are known; null for
  // an unknown name.
  using Factory = std::function<std::shared_ptr<RelaxBaseCell>(ui::TableViewCellStyle, std::string)>;
  static void registerCellClass(const std::string& className, Factory factory);
  static std::shared_ptr<RelaxBaseCell> cellWithClassName(const std::string& className,
                                                          ui::TableViewCellStyle style,
                                                          const std::string& reuseIdentifier);

  virtual void setModel(std::shared_ptr<RelaxArticleBase> model);
  const std::shared_ptr<RelaxArticleBase>& model() const { return model_; }

  const std::shared_ptr<ui::ImageView>& imgIcon() const { return imgIcon_; }
  const std::shared_ptr<ui::ImageView>& imgOther1() const { return imgOther1_; }
  const std::shared_ptr<ui::ImageView>& imgOther2() const { return imgOther2_; }
  const std::shared_ptr<ui::Label>& lblTitle() const { return lblTitle_; }
  const std::shared_ptr<ui::Label>& timeLabel() const { return timeLabel_; }
  const std::shared_ptr<ui::Label>& zanLabel() const { return zanLabel_; }
  const std::shared_ptr<ui::Label>& commentLabel() const { return commentLabel_; }
  const std::shared_ptr<ui::Label>& themeNumLabel() const { return themeNumLabel_; }
  const std::shared_ptr<ui::ImageView>& topImageView() const { return topImageView_; }
  const std::shared_ptr<ui::ImageView>& choiceImageView() const { return choiceImageView_; }
  const std::shared_ptr<ui::ImageView>& themeImageView() const { return themeImageView_; }

 protected:
  // The thumbnail address of a picture name, or none.
  static std::optional<std::string> thumbnailUrl(const std::string& name);
  // Texts every subclass shows alike: counts, theme count and time.
  void fillTexts(const RelaxArticleBase& article);

  std::shared_ptr<RelaxArticleBase> model_;
  std::shared_ptr<ui::ImageView> imgIcon_, imgOther1_, imgOther2_;
  std::shared_ptr<ui::Label> lblTitle_, timeLabel_, zanLabel_, commentLabel_, themeNumLabel_;
  std::shared_ptr<ui::ImageView> topImageView_, choiceImageView_, themeImageView_;
};

// Articles without a picture, and layout types 1 (three pictures) and 2
// (one wide picture): every view takes its frame from the article's layout.
class RelaxFirstCell : public RelaxBaseCell {
  UI_CLASS(RelaxFirstCell, RelaxBaseCell)

 public:
  using RelaxBaseCell::RelaxBaseCell;
  void setModel(std::shared_ptr<RelaxArticleBase> model) override;
};

// Layout type 0 with a picture: the title beside one side picture, at fixed
// frames; the tags and the time are decided afresh for every article.
class RelaxSecondCell : public RelaxBaseCell {
  UI_CLASS(RelaxSecondCell, RelaxBaseCell)

 public:
  RelaxSecondCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
  void setModel(std::shared_ptr<RelaxArticleBase> model) override;
};

// An advert row: the advert view filling the cell, or the Youdao network's
// own rendered view over it for a Youdao advert.
class RelaxAdvertCell : public RelaxBaseCell {
  UI_CLASS(RelaxAdvertCell, RelaxBaseCell)

 public:
  RelaxAdvertCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
  void setModel(std::shared_ptr<RelaxArticleBase> model) override;
  void layoutSubviews() override;

  std::shared_ptr<AdvertView> advertView() const { return advertView_.lock(); }
  std::shared_ptr<ui::View> ydView() const { return ydView_.lock(); }

 private:
  std::weak_ptr<AdvertView> advertView_;  // owned by the content view
  std::weak_ptr<ui::View> ydView_;
};
