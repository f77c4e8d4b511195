#pragma once

#include <memory>
#include <optional>
#include <string>

#include "models/community/ActivitiesAndOthers.h"
#include "models/community/RelaxArticles.h"

// One carousel item: a built-in picture, a home banner of the server, or an
// advert row. The picture shown is the last one set: a built-in name or a URL.
// Main thread only.
class RVX_BannerModel {
 public:
  // A home banner: its picture is the banner's small picture under the
  // banner root; `bannerTitle` is left to the caller.
  static std::shared_ptr<RVX_BannerModel> modelWithHomeBannerModel(std::shared_ptr<TqnActivites> banner);
  // An advert row: its picture is the row's thumbnail (none without one).
  static std::shared_ptr<RVX_BannerModel> modelWithAdvertModel(std::shared_ptr<RelaxArticleBase> advert);

  const std::optional<std::string>& imageUrl() const { return imageUrl_; }
  void setImageUrl(std::optional<std::string> url) {
    imageUrl_ = std::move(url);
    isLocalImage_ = false;
  }
  const std::optional<std::string>& localImageName() const { return localImageName_; }
  void setLocalImageName(std::optional<std::string> name) {
    localImageName_ = std::move(name);
    isLocalImage_ = true;
  }
  const std::string& bannerTitle() const { return bannerTitle_; }
  void setBannerTitle(std::string title) { bannerTitle_ = std::move(title); }
  bool isLocalImage() const { return isLocalImage_; }

  const std::shared_ptr<RelaxArticleBase>& advertModel() const { return advertModel_; }
  void setAdvertModel(std::shared_ptr<RelaxArticleBase> advert);
  const std::shared_ptr<TqnActivites>& homeBannerModel() const { return homeBannerModel_; }
  void setHomeBannerModel(std::shared_ptr<TqnActivites> banner);

 private:
  std::optional<std::string> imageUrl_;
  std::optional<std::string> localImageName_;
  std::string bannerTitle_;
  bool isLocalImage_ = false;
  std::shared_ptr<RelaxArticleBase> advertModel_;
  std::shared_ptr<TqnActivites> homeBannerModel_;
};

using RVX_BannerList = std::vector<std::shared_ptr<RVX_BannerModel>>;
