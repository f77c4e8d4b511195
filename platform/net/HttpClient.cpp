#include "platform/net/HttpClient.h"

#include <curl/curl.h>
#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/DynamicLibrary.h"
#include "platform/foundation/Log.h"

namespace net {

namespace {

// libcurl, loaded by the first exchange rather than with the program: it and
// the thirty-odd libraries it brings would cost every start tens of
// milliseconds, and a start draws its first frame before any reply can come
// (its own requests load it on a request thread meanwhile).
struct Curl {
  CURLcode init = CURLE_FAILED_INIT;  // the global set-up; the functions below are usable once it is CURLE_OK
  std::string problem;                // why it is not
  decltype(&curl_easy_init) easy_init = nullptr;
  decltype(&curl_easy_reset) easy_reset = nullptr;
  decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&curl_easy_setopt) easy_setopt = nullptr;
  decltype(&curl_easy_perform) easy_perform = nullptr;
  decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&curl_easy_strerror) easy_strerror = nullptr;
  decltype(&curl_slist_append) slist_append = nullptr;
  decltype(&curl_slist_free_all) slist_free_all = nullptr;
  decltype(&curl_mime_init) mime_init = nullptr;
  decltype(&curl_mime_free) mime_free = nullptr;
  decltype(&curl_mime_addpart) mime_addpart = nullptr;
  decltype(&curl_mime_name) mime_name = nullptr;
  decltype(&curl_mime_data) mime_data = nullptr;
  decltype(&curl_mime_filedata) mime_filedata = nullptr;
  decltype(&curl_mime_filename) mime_filename = nullptr;
  decltype(&curl_mime_type) mime_type = nullptr;
};

const Curl& curl() {
  static const Curl loaded = [] {
    Curl c;
    static fnd::DynamicLibrary library("libcurl.so.4");
  decltype(&curl_global_init) global_init = nullptr;
    library.bind(global_init, "curl_global_init");
    library.bind(c.easy_init, "curl_easy_init");
    library.bind(c.easy_reset, "curl_easy_reset");
    library.bind(c.easy_cleanup, "curl_easy_cleanup");
    library.bind(c.easy_setopt, "curl_easy_setopt");
    library.bind(c.easy_perform, "curl_easy_perform");
    library.bind(c.easy_getinfo, "curl_easy_getinfo");
    library.bind(c.easy_strerror, "curl_easy_strerror");
    library.bind(c.slist_append, "curl_slist_append");
    library.bind(c.slist_free_all, "curl_slist_free_all");
    library.bind(c.mime_init, "curl_mime_init");
    library.bind(c.mime_free, "curl_mime_free");
    library.bind(c.mime_addpart, "curl_mime_addpart");
    library.bind(c.mime_name, "curl_mime_name");
    library.bind(c.mime_data, "curl_mime_data");
    library.bind(c.mime_filedata, "curl_mime_filedata");
    library.bind(c.mime_filename, "curl_mime_filename");
    library.bind(c.mime_type, "curl_mime_type");
    if (!library.usable()) {
      c.problem = library.problem();
      fnd::writeLog("no HTTP: " + c.problem);
      return c;
    }
    c.init = global_init(CURL_GLOBAL_DEFAULT);
    if (c.init != CURLE_OK) c.problem = c.easy_strerror(c.init);
    return c;
  }();
  return loaded;
}

CURLcode globalInit() { return curl().init; }

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) {
    s.remove_suffix(1);
  }
  return s;
}

void percentEncode(std::string_view s, std::string& out) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    // Runs of plain ASCII, the bulk of a reply, eight bytes at a time.
    while (i + 8 <= s.size()) {
      std::uint64_t word;
      std::memcpy(&word, s.data() + i, sizeof word);
      if (word & 0x8080808080808080ull) break;
      i += 8;
    }
    if (i >= s.size()) break;
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t length = 0;
    std::uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      length = 2;
      cp = c & 0x1Fu;
    } else if ((c & 0xF0) == 0xE0) {
      length = 3;
      cp = c & 0x0Fu;
    } else if ((c & 0xF8) == 0xF0) {
      length = 4;
      cp = c & 0x07u;
    } else {
      return false;
    }
    if (i + length > s.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3Fu);
    }
    static constexpr std::uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

std::optional<std::string> charsetOf(const HttpHeaders& headers) {
  const auto contentType = headers.find("Content-Type");
  if (!contentType) return std::nullopt;
  std::string lowered;
  for (const char c : *contentType) lowered += lower(c);
  const auto at = lowered.find("charset=");
  if (at == std::string::npos) return std::nullopt;
  std::string_view value = std::string_view(*contentType).substr(at + 8);
  value = value.substr(0, value.find(';'));
  value = trim(value);
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
    value = value.substr(1, value.size() - 2);
  if (value.empty()) return std::nullopt;
  return std::string(value);
}

std::optional<std::string> convertToUtf8(const std::string& bytes, const std::string& charset) {
  iconv_t cd = iconv_open("UTF-8", charset.c_str());
  if (cd == reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1))) {
    // A charset nobody knows: read it as the default, UTF-8.
    if (isValidUtf8(bytes)) return bytes;
    return std::nullopt;
  }
  std::vector<char> in(bytes.begin(), bytes.end());
  std::string out;
  char* inPtr = in.data();
  std::size_t inLeft = in.size();
  char buffer[4096];
  bool ok = true;
  while (inLeft > 0) {
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    const std::size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    out.append(buffer, sizeof buffer - outLeft);
    if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
      ok = false;  // an invalid or truncated sequence
      break;
    }
  }
  iconv_close(cd);
  if (!ok) return std::nullopt;
  return out;
}

std::optional<std::string> decodeText(const std::string& body, const HttpHeaders& headers) {
  const auto charset = charsetOf(headers);
  if (!charset || equalsIgnoringCase(*charset, "utf-8") || equalsIgnoringCase(*charset, "utf8")) {
    if (isValidUtf8(body)) return body;
    return std::nullopt;
  }
  return convertToUtf8(body, *charset);
}

}  // namespace

struct KeptConnections::State {
  CURL* easy = nullptr;
  bool busy = false;
  State* previous = nullptr;
};

namespace {

thread_local KeptConnections::State* tKept = nullptr;

// One exchange: the handle and everything curl keeps pointers into.
class Transfer {
 public:
  Transfer() {
    if (tKept && tKept->easy && !tKept->busy) {
      kept_ = tKept;
      kept_->busy = true;
      easy_ = kept_->easy;
    } else if (globalInit() == CURLE_OK) {
      easy_ = curl().easy_init();
    }
  }
  ~Transfer() {
    if (kept_) {
      // Options go (they point into this object); the connections stay.
      curl().easy_reset(easy_);
      kept_->busy = false;
    }
    if (mime_) curl().mime_free(mime_);
    if (headerList_) curl().slist_free_all(headerList_);
    if (easy_ && !kept_) curl().easy_cleanup(easy_);
  }
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  CURL* easy() const { return easy_; }
  HttpResult& result() { return result_; }

  void addHeader(const std::string& line) {
    curl_slist* next = curl().slist_append(headerList_, line.c_str());
    if (!next) throw std::bad_alloc();
    headerList_ = next;
  }

  curl_mime* mime() {
    if (!mime_) mime_ = curl().mime_init(easy_);
    return mime_;
  }

  // A POST goes out once: libcurl would send it again on a new connection
  // when a kept one closes before any reply.
  void sendOnlyOnce() {
    curl().easy_setopt(easy_, CURLOPT_PREREQFUNCTION, &Transfer::onPrerequest);
    curl().easy_setopt(easy_, CURLOPT_PREREQDATA, this);
  }

  void fail(CURLcode code, const std::string& text) {
    result_.errorCode = code;
    result_.errorText = text.empty() ? curl().easy_strerror(code) : text;
  }

  HttpResult perform(const std::string& url, const RequestOptions& options) {
    options_ = &options;
    CURL* e = easy_;
    curl().easy_setopt(e, CURLOPT_URL, url.c_str());
    curl().easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // Only HTTP(S), also after a redirect: a URL must never reach files or other protocols.
    curl().easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl().easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl().easy_setopt(e, CURLOPT_FOLLOWLOCATION, options.followRedirects ? 1L : 0L);
    curl().easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
    curl().easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeout.count()));
    // An idle limit, not a total one: a slow upload that keeps moving is left alone.
    curl().easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl().easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options.idleTimeout.count()));
    curl().easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl().easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caFile.empty()) curl().easy_setopt(e, CURLOPT_CAINFO, options.caFile.c_str());
    curl().easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    curl().easy_setopt(e, CURLOPT_ERRORBUFFER, errorBuffer_);
    curl().easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    curl().easy_setopt(e, CURLOPT_WRITEDATA, this);
    curl().easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl().easy_setopt(e, CURLOPT_HEADERDATA, this);
    if (options.uploadProgress || options.downloadProgress) {
      curl().easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
      curl().easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
      curl().easy_setopt(e, CURLOPT_XFERINFODATA, this);
    }
    // curl would otherwise hold larger bodies back for a "100 Continue" that not every server sends.
    addHeader("Expect:");
    for (const auto& [name, value] : options.headers) addHeader(name + ": " + value);
    curl().easy_setopt(e, CURLOPT_HTTPHEADER, headerList_);

    const CURLcode code = curl().easy_perform(e);
    if (callbackError_) std::rethrow_exception(callbackError_);
    long status = 0;
    curl().easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    result_.status = status;
    if (resendRefused_) {
      fail(CURLE_GOT_NOTHING, "the connection closed before the reply; the request was not sent again");
    } else if (code != CURLE_OK) {
      fail(code, errorBuffer_);
    } else {
      result_.text = decodeText(result_.body, result_.headers);
    }
    return std::move(result_);
  }

 private:
  static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* self = static_cast<Transfer*>(user);
    try {
      self->result_.body.append(data, size * count);
    } catch (...) {
      return 0;  // out of memory: curl ends the transfer with a write error
    }
    return size * count;
  }

  static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* self = static_cast<Transfer*>(user);
    const std::string_view line = trim(std::string_view(data, size * count));
    try {
      // Each status line (an interim reply, a redirect) starts a new header set.
      if (line.substr(0, 5) == "HTTP/") {
        self->awaitingReply_ = false;
        self->result_.headers.clear();
      } else if (const auto colon = line.find(':'); colon != std::string_view::npos && colon > 0) {
        self->result_.headers.add(std::string(trim(line.substr(0, colon))),
                                  std::string(trim(line.substr(colon + 1))));
      }
    } catch (...) {
      return 0;
    }
    return size * count;
  }

  // Before each time the request goes out: again after a reply is a
  // redirect; again without one is libcurl's resend on a fresh connection.
  static int onPrerequest(void* user, char*, char*, int, int) {
    auto* self = static_cast<Transfer*>(user);
    if (self->awaitingReply_) {
      self->resendRefused_ = true;
      return CURL_PREREQFUNC_ABORT;
    }
    self->awaitingReply_ = true;
    return CURL_PREREQFUNC_OK;
  }

  static int onProgress(void* user, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t uploadTotal,
                        curl_off_t uploaded) {
    auto* self = static_cast<Transfer*>(user);
    try {
      if (self->options_->downloadProgress &&
          !self->options_->downloadProgress(static_cast<std::uint64_t>(downloaded),
                                            static_cast<std::uint64_t>(downloadTotal))) {
        return 1;
      }
      if (!self->options_->uploadProgress) return 0;
      if (uploaded == self->lastSent_ && uploadTotal == self->lastTotal_) return 0;
      self->lastSent_ = uploaded;
      self->lastTotal_ = uploadTotal;
      self->options_->uploadProgress(static_cast<std::uint64_t>(uploaded),
                                     static_cast<std::uint64_t>(uploadTotal));
    } catch (...) {
      // Carried past curl's C frames and rethrown to the caller.
      self->callbackError_ = std::current_exception();
      return 1;
    }
    return 0;
  }

  KeptConnections::State* kept_ = nullptr;
  CURL* easy_ = nullptr;
  bool awaitingReply_ = false;
  bool resendRefused_ = false;
  curl_slist* headerList_ = nullptr;
  curl_mime* mime_ = nullptr;
  char errorBuffer_[CURL_ERROR_SIZE] = {};
  const RequestOptions* options_ = nullptr;
  curl_off_t lastSent_ = -1;
  curl_off_t lastTotal_ = -1;
  std::exception_ptr callbackError_;
  HttpResult result_;
};

// Null when the exchange can start; otherwise the result to hand back.
std::optional<HttpResult> setupFailure(Transfer& transfer) {
  const CURLcode init = globalInit();
  if (init != CURLE_OK) {
    transfer.fail(init, curl().problem);
    return std::move(transfer.result());
  }
  if (!transfer.easy()) {
    transfer.fail(CURLE_FAILED_INIT, "");
    return std::move(transfer.result());
  }
  return std::nullopt;
}

}  // namespace

KeptConnections::KeptConnections() : state_(std::make_unique<State>()) {
  // Without a handle (curl not initialised) the thread's calls take their own, as before.
  if (globalInit() == CURLE_OK) state_->easy = curl().easy_init();
  state_->previous = tKept;
  tKept = state_.get();
}

KeptConnections::~KeptConnections() {
  tKept = state_->previous;
  if (state_->easy) curl().easy_cleanup(state_->easy);
}

std::optional<std::string> HttpHeaders::find(std::string_view name) const {
  for (const auto& [key, value] : entries_) {
    if (equalsIgnoringCase(key, name)) return value;
  }
  return std::nullopt;
}

std::vector<std::string> HttpHeaders::findAll(std::string_view name) const {
  std::vector<std::string> values;
  for (const auto& [key, value] : entries_) {
    if (equalsIgnoringCase(key, name)) values.push_back(value);
  }
  return values;
}

std::string HttpClient::encodeForm(const FormFields& fields) {
  std::string body;
  for (const auto& [name, value] : fields) {
    if (!body.empty()) body += '&';
    percentEncode(name, body);
    body += '=';
    percentEncode(value, body);
  }
  return body;
}

HttpResult HttpClient::postForm(const std::string& url, const FormFields& fields,
                                const std::vector<FormFile>& files, const RequestOptions& options) {
  if (files.empty()) {
    return post(url, encodeForm(fields), "application/x-www-form-urlencoded; charset=utf-8", options);
  }
  Transfer transfer;
  if (auto failure = setupFailure(transfer)) return std::move(*failure);
  curl_mime* mime = transfer.mime();
  if (!mime) {
    transfer.fail(CURLE_OUT_OF_MEMORY, "");
    return std::move(transfer.result());
  }
  for (const auto& [name, value] : fields) {
    curl_mimepart* part = curl().mime_addpart(mime);
    curl().mime_name(part, name.c_str());
    curl().mime_data(part, value.data(), value.size());
  }
  for (const FormFile& file : files) {
    curl_mimepart* part = curl().mime_addpart(mime);
    curl().mime_name(part, file.key.c_str());
    std::string fileName = file.fileName;
    if (file.path.empty()) {
      curl().mime_data(part, file.bytes.data(), file.bytes.size());
      if (fileName.empty()) fileName = file.key;
    } else {
      if (const CURLcode code = curl().mime_filedata(part, file.path.c_str()); code != CURLE_OK) {
        transfer.fail(code, "cannot read " + file.path.string());
        return std::move(transfer.result());
      }
      if (fileName.empty()) fileName = file.path.filename().string();
    }
    curl().mime_filename(part, fileName.c_str());
    curl().mime_type(part, file.contentType.empty() ? "application/octet-stream" : file.contentType.c_str());
  }
  curl().easy_setopt(transfer.easy(), CURLOPT_MIMEPOST, mime);
  transfer.sendOnlyOnce();
  return transfer.perform(url, options);
}

HttpResult HttpClient::post(const std::string& url, std::string_view body, const std::string& contentType,
                            const RequestOptions& options) {
  Transfer transfer;
  if (auto failure = setupFailure(transfer)) return std::move(*failure);
  curl().easy_setopt(transfer.easy(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl().easy_setopt(transfer.easy(), CURLOPT_POSTFIELDS, body.empty() ? "" : body.data());
  transfer.addHeader("Content-Type: " + contentType);
  transfer.sendOnlyOnce();
  return transfer.perform(url, options);
}

HttpResult HttpClient::get(const std::string& url, const RequestOptions& options) {
  Transfer transfer;
  if (auto failure = setupFailure(transfer)) return std::move(*failure);
  curl().easy_setopt(transfer.easy(), CURLOPT_HTTPGET, 1L);
  return transfer.perform(url, options);
}

}  // namespace net
