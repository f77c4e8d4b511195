#include "platform/services/ClientSettings.h"

namespace svc::settings {

void defineClientSettings(fnd::Settings& table) {
  for (const char* name : {kAnalyticsAppKey,
                           kPushAppKey,
                           kMapKey,
                           kShareAppKey,
                           kWeiboAppKey,
                           kWeiboAppSecret,
                           kWeiboRedirectUri,
                           kQQAppId,
                           kQQAppKey,
                           kWechatAppId,
                           kWechatAppSecret,
                           kGdtAppKey,
                           kGdtSplashPlacementId,
                           kGdtNativePlacementId,
                           kYoudaoSplashUnitId,
                           kYoudaoNativeUnitId,
                           kIflyAppId,
                           kIflySplashUnitId,
                           kIflyBannerUnitId,
                           kIflyNativeUnitId}) {
    table.define(name, "", true);
  }
}

}  // namespace svc::settings
