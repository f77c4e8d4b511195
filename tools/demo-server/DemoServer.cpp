#include "tools/demo-server/DemoServer.h"

#include "tests/peer/TranslateStandIn.h"

#include <stdexcept>

namespace demo {

namespace {

const Config& checked(const Config& config) {
  if (config.signingKey.empty()) throw std::invalid_argument("the request signing key is not set");
  if (config.imageKey.empty()) throw std::invalid_argument("the image signing key is not set");
  if (config.account.empty() || config.password.empty()) {
    throw std::invalid_argument("the demo account and its password are not set");
  }
  return config;
}

peer::StandInServer::Options listening(const Config& config) {
  peer::StandInServer::Options options;
  options.port = config.port;
  return options;
}

}  // namespace

DemoServer::DemoServer(Config config)
    : mConfig(checked(config)),
      mState(mConfig.dataFolder.empty() ? std::filesystem::path() : mConfig.dataFolder / "server"),
      mPictures(mCatalogue),
      mAccounts(20001),
      mSchools(demoSchoolData()),
      mContext{mConfig, mCatalogue, mState, &mAccounts, &mSchools},
      mApp(mConfig.signingKey, listening(mConfig)),
      mImages(mApp.http(), mConfig.imageKey) {
  mAccounts.addAccount(demoUser(mContext), mConfig.password);
  mAccounts.setLoginMessages(demoLoginMessages());
  // Head images uploaded in this run are served from the head photo folder.
  mAccounts.setHeadPhotoStore([this](const std::string& name, const std::string& bytes) {
    mImages.addImage("/head_photo/" + name, bytes, "image/jpeg");
  });
  // Campus photos uploaded in this run are served as they came.
  mSchools.setPhotoStore([this](const std::string& name, const std::string& bytes) {
    mImages.addImage("/school/school_campus/" + name, bytes, "image/jpeg");
    mImages.addImage("/school/school_campus_thumb/" + name, bytes, "image/jpeg");
  });
  // A server that runs for hours keeps no record of what it was asked.
  mApp.setRecording(false);
  mImages.setRecording(false);
  const peer::NameValues advertHeaders = mConfig.adverts ? demoAdvertHeaders() : peer::NameValues{};
  for (const Action& action : actions()) {
    mApp.addAction(action.protocol, [this, advertHeaders, handler = action.handler](const peer::AppRequest& request) {
      auto reply = handler(mContext, request);
      reply.headers.insert(reply.headers.end(), advertHeaders.begin(), advertHeaders.end());
      return reply;
    });
  }
  if (mConfig.adverts) mAdverts = std::make_unique<peer::AdvertServer>(mApp.http());
  // Devices signed in before a restart stay signed in.
  for (const auto& [uuid, user] : mState.devices()) mApp.identity().signIn(uuid, user);
  mImages.setSource([this](const std::string& path) { return mPictures.find(path); });
  // The outside translation service's route, with its key.
  mApp.http().setHandler(peer::TranslateStandIn::kPath, [key = mConfig.translateKey](const peer::RecordedRequest& r) {
    return peer::TranslateStandIn::answer(r, key);
  });
}

DemoServer::~DemoServer() = default;

}  // namespace demo
