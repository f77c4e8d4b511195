#pragma once

#include <string>

// What the zone tells the banner page it opens by class name
// (BannerViewController): the in-page picture's file name and the title.
// The page's placeholder keeps them until the page is built.
class BannerPageScreen {
 public:
  virtual ~BannerPageScreen() = default;
  virtual void setImageUrl(std::string imageUrl) = 0;
  virtual const std::string& imageUrl() const = 0;
  virtual void setBannerTitle(std::string title) = 0;
  virtual const std::string& bannerTitle() const = 0;
};

namespace BannerScreens {
inline constexpr const char* kBannerScreen = "BannerViewController";
// The banner page's placeholder, unless a screen of that name is registered.
void registerPlaceholder();
}  // namespace BannerScreens
