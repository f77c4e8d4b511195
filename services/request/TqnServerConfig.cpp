/*
 * Turns configured base addresses into the full URLs that the requesters are built with. The
 * constructor defines the settings, reads them once and derives scheme, port and path from the
 * transport flag. Later changes to the settings therefore don't reach an existing object or the
 * managers it sets up.
 */
#include "services/request/TqnServerConfig.h"

#include "platform/foundation/Bundle.h"
#include "services/request/QKHttpPostRequester.h"
#include "services/request/TqnNetTime.h"
#include "services/request/TqnReqManager.h"
#include "services/request/TqnSigning.h"

namespace {
// "http://host:8080/..." names its port; "http://host" and "http://[::1]" do not.
bool namesPort(const std::string& url) {
  const auto scheme = url.find("://");
  const std::size_t start = scheme == std::string::npos ? 0 : scheme + 3;
  // Without a slash after the host, find returns npos; the count is then still huge and substr
  // stops at the end of the text.
  const std::string host = url.substr(start, url.find('/', start) - start);
  const auto bracket = host.rfind(']');
  // Colons inside an IPv6 literal don't count: in "[::1]:8080" the search starts at the bracket,
  // index 4, and finds the port's colon at 5.
  return host.find(':', bracket == std::string::npos ? 0 : bracket) != std::string::npos;
}
}  // namespace

void TqnServerConfig::defineSettings(fnd::Settings& settings) {
  settings.define(kRequestServerSetting, "http://api.tqn.example");
  settings.define(kSearchServerSetting, kDefaultSearchServer);
  settings.define(kAdvertServerSetting, "http://ad.tqn.example");
  settings.define(kImageServerSetting, "http://img.tqn.example");
  settings.define(TqnNetTime::kUrlSetting, "http://www.example.com");
  settings.define(tqnsign::kSigningKeySetting, "", true);
  settings.define(kImageKeySetting, "", true);
  settings.define(kImageFallbackKeySetting, "", true);
}

TqnServerConfig::TqnServerConfig(fnd::Settings& settings) {
  defineSettings(settings);
  // Must be set before the one-argument dealWithOriginHost runs below, since that reads this
  // member.
  mAllowsArbitraryLoads = fnd::Bundle(settings).allowsArbitraryLoads();
  mIP = settings.value(kRequestServerSetting);
  mIPSearch = settings.value(kSearchServerSetting);
  mIPSelfAdvert = settings.value(kAdvertServerSetting);
  mIPImage = dealWithOriginHost(settings.value(kImageServerSetting));
  mNetTimeUrl = dealWithOriginHost(settings.value(TqnNetTime::kUrlSetting));

  const std::string main = dealWithOriginHost(mIP);
  const std::string search = dealWithOriginHost(mIPSearch);
  std::string mainPort = ":8080", searchPort = ":8080";
  if (!mAllowsArbitraryLoads) {
    mainPort = ":443";
    searchPort = search == dealWithOriginHost(kDefaultSearchServer, false) ? ":445" : ":443";
  }
  // A base configured with a port of its own (a local server) keeps it.
  if (namesPort(main)) mainPort.clear();
  if (namesPort(search)) searchPort.clear();
  mMainAddress = main + mainPort + kMainPath;
  mSearchAddress = search + searchPort + kSearchPath;
}

std::string TqnServerConfig::dealWithOriginHost(const std::string& text, bool allowsArbitraryLoads) {
  if (allowsArbitraryLoads || text.rfind("http://", 0) != 0) return text;
  return "https://" + text.substr(7);
}

std::string TqnServerConfig::dealWithOriginHost(const std::string& text) const {
  return dealWithOriginHost(text, mAllowsArbitraryLoads);
}

std::shared_ptr<TqnReqManager> TqnServerConfig::setupReqManager() const {
  auto manager = std::make_shared<TqnReqManager>();
  manager->add(TqnReqManager::kHttp, std::make_shared<QHttpPostRequester>(mMainAddress));
  manager->add(TqnReqManager::kProgress, QKHttpPostRequester::requesterWithAddress(mMainAddress));
  manager->add(TqnReqManager::kSearch, std::make_shared<QHttpPostRequester>(mSearchAddress));
  return manager;
}
