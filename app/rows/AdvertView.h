#pragma once

#include <map>
#include <memory>
#include <string>

#include "models/community/RelaxArticles.h"
#include "platform/services/AdvertNetworks.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

// The row view of a native advert in the lists and the article detail: the
// picture on the left with the source's logo in its corner, a two-line title
// beside it and the "advert" tag. The Youdao network also renders its
// adverts into views of this class through the rendering interface. Frames
// are fixed when the view is made. Main thread only.
class AdvertView : public ui::View, public svc::YoudaoAdRendering {
  UI_CLASS(AdvertView, View)

 public:
  static constexpr const char* kCampaignImage = "relax_tag_advert";
  static constexpr const char* kAdvertLogo = "relax_advert_logo";
  static constexpr const char* kIflyLogo = "advert_xf_logo";
  static constexpr const char* kImageDefault = "relax_image_default";

  AdvertView();
  explicit AdvertView(const ui::Rect& frame);

  void setModel(std::shared_ptr<RelaxArticleBase> model);
  const std::shared_ptr<RelaxArticleBase>& model() const { return model_; }

  const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<ui::ImageView>& advertLogoImageView() const { return advertLogoImageView_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::ImageView>& campaignView() const { return campaignView_; }
  // The rendering interface's lookups: "title" and "iconimage".
  const std::map<std::string, std::shared_ptr<ui::Label>>& propertyLables() const { return propertyLables_; }
  const std::map<std::string, std::shared_ptr<ui::ImageView>>& propertyImageViews() const {
    return propertyImageViews_;
  }

  // svc::YoudaoAdRendering
  void setPropertyText(const std::string& property, const std::string& text) override;
  void setPropertyImageUrl(const std::string& property, const std::string& url) override;

 private:
  void build();

  std::shared_ptr<RelaxArticleBase> model_;
  std::shared_ptr<ui::ImageView> imageView_;
  std::shared_ptr<ui::ImageView> advertLogoImageView_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::ImageView> campaignView_;
  std::map<std::string, std::shared_ptr<ui::Label>> propertyLables_;
  std::map<std::string, std::shared_ptr<ui::ImageView>> propertyImageViews_;
};

// The view the Youdao network renders banner adverts into: one picture.
class AdveertBannerView : public ui::View, public svc::YoudaoAdRendering {
  UI_CLASS(AdveertBannerView, View)

 public:
  AdveertBannerView();
  const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
  void layoutSubviews() override;
  void setPropertyText(const std::string&, const std::string&) override {}
  void setPropertyImageUrl(const std::string& property, const std::string& url) override;

 private:
  std::shared_ptr<ui::ImageView> imageView_;
};
