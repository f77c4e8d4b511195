#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "framework/Request/QArgsModel.h"
#include "framework/Request/QFilesData.h"

// Builds envelopes. Argument lists are shared with their builders, not copied.
class QCommUtil {
 public:
  // Code 1; a response without a code raises QModelAccessException.
  static bool isSucceed(const QRespData& respData);

  // Protocol and type 0; "args" only when a builder is given.
  static std::shared_ptr<QReqData> createReqDataWithProtocol(std::int64_t protocol,
                                                             const QArgsBuilder* argsBuilder);

  // A locally made response: type 1, the code, the description when given,
  // the request's tag when it has one (nothing else of the request).
  static std::shared_ptr<QRespData> createRespDataWithReqData(const QReqData* reqData, std::int64_t code,
                                                              std::optional<std::string> description,
                                                              const QArgsBuilder* argsBuilder);
  static std::shared_ptr<QRespData> createEmptySucceedRespDataWithReqData(const QReqData* reqData);
  static std::shared_ptr<QRespData> createSucceedRespDataWithReqData(const QReqData* reqData,
                                                                     const QArgsBuilder* argsBuilder);
};
