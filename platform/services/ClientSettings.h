#pragma once

#include "platform/foundation/Settings.h"

// The keys, secrets and identifiers that the outside services' clients are
// given. All are secret settings: no value lives in the repository, each is
// given at start (environment or settings file) and none is ever shown.
namespace svc::settings {

inline constexpr const char* kAnalyticsAppKey = "analytics.appKey";
inline constexpr const char* kPushAppKey = "push.appKey";
inline constexpr const char* kMapKey = "map.key";
inline constexpr const char* kShareAppKey = "share.appKey";
inline constexpr const char* kWeiboAppKey = "share.weibo.appKey";
inline constexpr const char* kWeiboAppSecret = "share.weibo.appSecret";
inline constexpr const char* kWeiboRedirectUri = "share.weibo.redirectUri";
inline constexpr const char* kQQAppId = "share.qq.appId";
inline constexpr const char* kQQAppKey = "share.qq.appKey";
inline constexpr const char* kWechatAppId = "share.wechat.appId";
inline constexpr const char* kWechatAppSecret = "share.wechat.appSecret";
inline constexpr const char* kGdtAppKey = "advert.gdt.appKey";
inline constexpr const char* kGdtSplashPlacementId = "advert.gdt.splashPlacementId";
inline constexpr const char* kGdtNativePlacementId = "advert.gdt.nativePlacementId";
inline constexpr const char* kYoudaoSplashUnitId = "advert.youdao.splashUnitId";
inline constexpr const char* kYoudaoNativeUnitId = "advert.youdao.nativeUnitId";
inline constexpr const char* kIflyAppId = "advert.iflytek.appId";
inline constexpr const char* kIflySplashUnitId = "advert.iflytek.splashUnitId";
inline constexpr const char* kIflyBannerUnitId = "advert.iflytek.bannerUnitId";
inline constexpr const char* kIflyNativeUnitId = "advert.iflytek.nativeUnitId";

// Registers every one of them as a secret (harmless when already there).
void defineClientSettings(fnd::Settings& table);

}  // namespace svc::settings
