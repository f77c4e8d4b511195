#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/peer/StandInServer.h"

// The stand-in of the image server, on the port of another stand-in (the
// application's servers). It serves the pictures a test puts under its root
// only to URLs that carry a valid signature:
//
//   URL?auth_key=TIMESTAMP-0-0-HASH   (or &auth_key= after a query)
//
// HASH being the MD5 of "PATH-TIMESTAMP-0-0-KEY", PATH the URL as sent after the
// root (with any query before the signature). A missing or wrong signature,
// or one older than the validity, gets 403; an unknown picture 404. Every
// request under the root is recorded with its answer.
namespace peer {

class ImageServer {
 public:
  static constexpr const char* kRoot = "/images";
  static constexpr std::int64_t kDefaultValidityMillis = 30 * 60 * 1000;
  using Millis = std::function<std::int64_t()>;

  struct Picture {
    std::string bytes;
    std::string contentType = "image/png";
  };
  // Pictures made on demand, for paths without one added. Called on server
  // threads, possibly several at once, outside the server's lock and only
  // for a request whose signature checked out; nullopt: no such picture.
  using Source = std::function<std::optional<Picture>(const std::string& path)>;

  struct Served {
    std::string path;   // after the root
    std::string query;  // as sent
    int status = 0;
  };

  // Takes the other stand-in's fallback route (paths without a route of their own).
  ImageServer(StandInServer& http, std::string key);
  // Gives the route back.
  ~ImageServer();
  ImageServer(const ImageServer&) = delete;
  ImageServer& operator=(const ImageServer&) = delete;

  // The image root to configure the application with: "http://127.0.0.1:PORT/images".
  std::string rootUrl() const;
  // A picture at `path` under the root ("/zone/answer/1.png").
  void addImage(const std::string& path, std::string bytes, std::string contentType = "image/png");
  void setSource(Source source);
  // The next download of the picture at `path` sends part of it and drops
  // the connection; later ones are whole.
  void dropNextDownload(const std::string& path);
  // The server's clock for the validity check; the system clock unless set.
  void setClock(Millis millis);
  void setValidity(std::int64_t millis);

  std::vector<Served> requests() const;
  // Also those served while not recording.
  std::size_t requestCount() const;
  void clearRequests();
  // Off: requests are answered and counted, not kept. On by default.
  void setRecording(bool on);

  // The "auth_key" value a URL path must carry at a timestamp.
  static std::string authKey(const std::string& path, std::int64_t timestamp, const std::string& key);

 private:
  struct State;
  StandInServer& mHttp;
  // Shared with the route, which may still run on a server thread while this goes.
  std::shared_ptr<State> mState;
};

}  // namespace peer
