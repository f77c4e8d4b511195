#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/Request/AQRequester.h"
#include "platform/net/HttpClient.h"

class TqnNetTime;

// The signed send of every request to the application's servers: the
// network time, the client record with its token, then the form (or the
// hand-built multipart body) posted synchronously on the sending thread.
class TqnSignedSender {
 public:
  static constexpr const char* kBoundary = "---------------------------6af6bb685c5f8c";
  static constexpr const char* kChannel = "devirurir";
  static constexpr std::int64_t kAppType = 3;

  // What the send needs of the global state; plugged in at start.
  struct Environment {
    std::function<std::string()> macCode;  // the vendor identifier, upper-case UUID text
    // Every reply's headers of the main and search requesters, on the
    // sending thread, before the outcome (the advert switches).
    std::function<void(const net::HttpHeaders&)> replyHeaders;
    std::shared_ptr<TqnNetTime> netTime;  // empty: TqnNetTime::shared()
    net::RequestOptions transport;        // a CA file a test trusts, say
  };
  static void setEnvironment(Environment environment);
  static Environment environment();

  // Makes every QHttpPostRequester send this way (the main and search requesters).
  static void install();

  // The client record's JSON text for a timestamp; the upload requester's
  // record has no channel.
  static std::string clientText(const std::string& uuid, std::int64_t timestampMillis, bool withChannel);

  struct FilePart {
    std::string key;
    std::string path;
  };
  struct Multipart {
    std::string boundary;
    std::string body;
  };
  // The multipart body, with the fixed boundary unless some content holds
  // it; each file part is named by the file's base name. nullopt when a key
  // or path carries a quote, CR or LF, or a file cannot be read (`error`
  // says which).
  static std::optional<Multipart> multipartBody(const std::string& req, const std::string& client,
                                                const std::vector<FilePart>& files,
                                                std::string* error = nullptr);

  // One signed send for a context; ends in exactly one delivery. Redirects
  // are not followed: their reply is the reply.
  static void send(AQRequester& requester, const std::string& address,
                   const std::shared_ptr<QReqContext>& context, bool mainOrSearch,
                   net::UploadProgress progress);
};
