/*
 * Builds request and response envelopes and decides what counts as success. Both success builders
 * go through createRespDataWithReqData with code 1, the value isSucceed tests for, so a response
 * made locally passes the same check as a received one.
 */
#include "framework/Request/QCommUtil.h"

bool QCommUtil::isSucceed(const QRespData& respData) { return respData.getCode() == 1; }

std::shared_ptr<QReqData> QCommUtil::createReqDataWithProtocol(std::int64_t protocol,
                                                               const QArgsBuilder* argsBuilder) {
  auto reqData = std::make_shared<QReqData>();
  reqData->setProtocol(protocol);
  // Requests built here carry type 0 and responses type 1.
  reqData->setType(0);
  if (argsBuilder) reqData->setArgs(argsBuilder->getArgsModel());
  return reqData;
}

std::shared_ptr<QRespData> QCommUtil::createRespDataWithReqData(const QReqData* reqData, std::int64_t code,
                                                                std::optional<std::string> description,
                                                                const QArgsBuilder* argsBuilder) {
  auto respData = std::make_shared<QRespData>();
  respData->setType(1);
  respData->setCode(code);
  respData->setDescription(std::move(description));
  // getTag raises when there is no tag, hence the hasTag test. A null request is accepted and
  // gives a response without a tag.
  if (reqData && reqData->hasTag()) respData->setTag(reqData->getTag());
  if (argsBuilder) respData->setArgs(argsBuilder->getArgsModel());
  return respData;
}

std::shared_ptr<QRespData> QCommUtil::createEmptySucceedRespDataWithReqData(const QReqData* reqData) {
  return createRespDataWithReqData(reqData, 1, std::nullopt, nullptr);
}

std::shared_ptr<QRespData> QCommUtil::createSucceedRespDataWithReqData(const QReqData* reqData,
                                                                       const QArgsBuilder* argsBuilder) {
  return createRespDataWithReqData(reqData, 1, std::nullopt, argsBuilder);
}
