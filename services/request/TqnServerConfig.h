#pragma once

#include <memory>
#include <string>

#include "platform/foundation/Settings.h"

class TqnReqManager;

// The image URL roots: property name and path under the image server.
#define TQN_IMAGE_ROOTS(X)                                    \
  X(urlBookPhoto, "/book_photo_path/")                        \
  X(urlBookPhotoThumb, "/book_photo_path_thumbnail/")         \
  X(urlOfficialAnswer, "/official_answer/")                   \
  X(urlOfficialAnswerThumb, "/official_answer_thumbnail/")    \
  X(urlStandardAnswer, "/standard_answer/")                   \
  X(urlUserHead, "/head_photo/")                              \
  X(urlRelax, "/relax_article/relax_article_original/")       \
  X(urlRelaxThumb, "/relax_article/relax_article_thumbnail/") \
  X(urlZoneAnswer, "/zone/answer/")                           \
  X(urlZoneAnswerCover, "/zone/answer_cover/")                \
  X(urlZoneAnswerCoverThumb, "/zone/answer_cover_thumb/")     \
  X(urlZoneAnswerCip, "/zone/answer_cip/")                    \
  X(urlZoneProblem, "/zone/problem/")                         \
  X(urlZonePaper, "/zone/paper/")                             \
  X(urlZonePaperThumb, "/zone/paper_thumb/")                  \
  X(urlSchoolLogo, "/school/school_logo/")                    \
  X(urlSubjectLogo, "/subject/logo/")                         \
  X(urlMatchingVersionCover, "/matchVersion/bookCoverPhoto/") \
  X(urlSchoolCampusIcon, "/school/campus_icon/")              \
  X(urlSchoolCampusCover, "/school/campus_cover/")            \
  X(urlSchoolCapusPhotoThumb, "/school/school_campus_thumb/") \
  X(urlSchoolCapusPhoto, "/school/school_campus/")            \
  X(urlAdvertScreen, "/adServer/")                            \
  X(urlAdvertNative, "/adServer/")                            \
  X(urlBannerThumb, "/activities_image/banner/")              \
  X(urlBannerInpage, "/activities_image/inpage/")

// The servers' addresses for one run: base URLs from the settings, the
// scheme and ports from the transport-security flag, the requesters'
// full URLs and the image roots. Fixed once made; the global state holds one.
class TqnServerConfig {
 public:
  static constexpr const char* kRequestServerSetting = "server.request";
  static constexpr const char* kSearchServerSetting = "server.search";
  static constexpr const char* kAdvertServerSetting = "server.advert";
  static constexpr const char* kImageServerSetting = "server.image";
  static constexpr const char* kImageKeySetting = "image.signingKey";
  // The image-signing key used until the configuration reply brings one.
  static constexpr const char* kImageFallbackKeySetting = "image.fallbackKey";
  static constexpr const char* kDefaultSearchServer = "http://search.tqn.example";

  static constexpr const char* kMainPath = "/Tqn2014/qelto";
  static constexpr const char* kSearchPath = "/TqnSearch/qelto";

  // Registers the addresses, the network-time server and the keys: every
  // setting the services read.
  static void defineSettings(fnd::Settings& settings);

  // Reads the settings and the bundle's transport flag now.
  explicit TqnServerConfig(fnd::Settings& settings = fnd::Settings::shared());

  // "http://" at the start becomes "https://" unless plain HTTP is allowed.
  static std::string dealWithOriginHost(const std::string& text, bool allowsArbitraryLoads);
  std::string dealWithOriginHost(const std::string& text) const;

  // As configured (the advert client applies the scheme rule itself).
  const std::string& IP() const { return mIP; }
  const std::string& IP_SEARCH() const { return mIPSearch; }
  const std::string& IP_SELF_ADVERT() const { return mIPSelfAdvert; }
  const std::string& urlIpSelfAdvert() const { return mIPSelfAdvert; }
  // After the scheme rule; the signed image URLs are those that start with it.
  const std::string& IP_IMAGE() const { return mIPImage; }
  const std::string& urlIpImage() const { return mIPImage; }

  // Full URLs of the requesters: the base after the scheme rule, the port
  // of the transport flag (none when the base names a port itself) and the path.
  const std::string& mainAddress() const { return mMainAddress; }
  const std::string& searchAddress() const { return mSearchAddress; }
  // The network-time server, after the scheme rule.
  const std::string& netTimeUrl() const { return mNetTimeUrl; }

  // A new manager with "HTTP_PROTOCOL", "PROGRESS_PROTOCOL" and
  // "SEARCH_PROTOCOL" registered, in this order.
  std::shared_ptr<TqnReqManager> setupReqManager() const;

#define TQN_IMAGE_ROOT_GETTER(name, path) \
  std::string name() const { return mIPImage + path; }
  TQN_IMAGE_ROOTS(TQN_IMAGE_ROOT_GETTER)
#undef TQN_IMAGE_ROOT_GETTER

 private:
  bool mAllowsArbitraryLoads = false;
  std::string mIP, mIPSearch, mIPSelfAdvert, mIPImage;
  std::string mMainAddress, mSearchAddress, mNetTimeUrl;
};
