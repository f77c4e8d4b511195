#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "framework/Request/AQRequester.h"
#include "framework/Request/QArgsModel.h"
#include "framework/Request/QFilesData.h"
#include "framework/Request/QReqTaskListener.h"

class IQReqManager {
 public:
  virtual ~IQReqManager() = default;
  virtual void add(const std::string& name, std::shared_ptr<IQRequester> requester) = 0;
  virtual void remove(const std::string& name) = 0;
  virtual void clear() = 0;
  virtual void requestWithIOName(const std::string& name, std::shared_ptr<QReqData> reqData,
                                 std::shared_ptr<IQReqTaskListener> listener) = 0;
};

// The door to the servers: requesters by name, and calls turned into
// envelopes for them. The requester map is not locked: register while
// setting up, then issue requests from any thread.
class QReqManager : public IQReqManager {
 public:
  // The arguments of a protocol-number call, as a replacement receives them.
  struct ProtocolCall {
    std::string name;
    std::int64_t protocol = 0;
    std::optional<std::int64_t> channel;
    const QArgsBuilder* argsBuilder = nullptr;
    std::shared_ptr<QFilesData> files;
    std::shared_ptr<IQReqTaskListener> listener;
  };
  // Takes the place of both protocol-number forms for every manager; the
  // request is issued only if it calls requestDefault.
  using RequestReplacement = std::function<void(QReqManager& manager, const ProtocolCall& call)>;

  QReqManager() : QReqManager(std::make_shared<QParams>()) {}
  explicit QReqManager(std::shared_ptr<QParams> configs) : mConfigs(std::move(configs)) {}
  QReqManager(const QReqManager&) = delete;
  QReqManager& operator=(const QReqManager&) = delete;

  const std::shared_ptr<QParams>& getConfigs() const { return mConfigs; }

  // Replaces (and stops) a requester under the same name; starts the new one.
  void add(const std::string& name, std::shared_ptr<IQRequester> requester) override;
  void remove(const std::string& name) override;
  void clear() override;

  // Never blocks on the network; the outcome comes to the listener. An
  // unknown name fails with -5005 on the calling thread before returning.
  void requestWithIOName(const std::string& name, std::shared_ptr<QReqData> reqData,
                         std::shared_ptr<IQReqTaskListener> listener) override;
  void requestWithIOName(const std::string& name, std::int64_t protocol, const QArgsBuilder* argsBuilder,
                         std::shared_ptr<QFilesData> files, std::shared_ptr<IQReqTaskListener> listener);
  void requestWithIOName(const std::string& name, std::int64_t protocol, std::int64_t channel,
                         const QArgsBuilder* argsBuilder, std::shared_ptr<QFilesData> files,
                         std::shared_ptr<IQReqTaskListener> listener);
  // What the protocol-number forms do without a replacement.
  void requestDefault(const ProtocolCall& call);

  // Installed once at start, before any request; empty restores the
  // default. Returns the one it replaces (QScopedHook puts it back).
  static RequestReplacement replaceRequest(RequestReplacement replacement);

 private:
  void request(const ProtocolCall& call);

  std::shared_ptr<QParams> mConfigs;
  std::map<std::string, std::shared_ptr<IQRequester>> mRequesters;
};
