#include "platform/services/Camera.h"

#include <zbar.h>

#include <algorithm>
#include <stdexcept>

#include "platform/foundation/DynamicLibrary.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/Settings.h"
#include "platform/services/ImageOps.h"

namespace svc {

const char* codeTypeName(CodeType type) {
  switch (type) {
    case CodeType::Ean13:
      return "EAN-13";
    case CodeType::Ean8:
      return "EAN-8";
    case CodeType::Code128:
      return "Code 128";
    case CodeType::Other:
      break;
  }
  return "other";
}

namespace {

// The barcode reader, loaded when a picture is first read for codes: only the
// scanning screens need it, and it brings libraries of its own (video, D-Bus).
struct Zbar {
  bool usable = false;
  decltype(&zbar::zbar_image_scanner_create) image_scanner_create = nullptr;
  decltype(&zbar::zbar_image_scanner_destroy) image_scanner_destroy = nullptr;
  decltype(&zbar::zbar_image_scanner_set_config) image_scanner_set_config = nullptr;
  decltype(&zbar::zbar_image_create) image_create = nullptr;
  decltype(&zbar::zbar_image_destroy) image_destroy = nullptr;
  decltype(&zbar::zbar_image_set_format) image_set_format = nullptr;
  decltype(&zbar::zbar_image_set_size) image_set_size = nullptr;
  decltype(&zbar::zbar_image_set_data) image_set_data = nullptr;
  decltype(&zbar::zbar_scan_image) scan_image = nullptr;
  decltype(&zbar::zbar_image_first_symbol) image_first_symbol = nullptr;
  decltype(&zbar::zbar_symbol_next) symbol_next = nullptr;
  decltype(&zbar::zbar_symbol_get_type) symbol_get_type = nullptr;
  decltype(&zbar::zbar_symbol_get_data) symbol_get_data = nullptr;
  decltype(&zbar::zbar_symbol_get_data_length) symbol_get_data_length = nullptr;
};

const Zbar& zbarLibrary() {
  static const Zbar loaded = [] {
    Zbar z;
    static fnd::DynamicLibrary library("libzbar.so.0");
    library.bind(z.image_scanner_create, "zbar_image_scanner_create");
    library.bind(z.image_scanner_destroy, "zbar_image_scanner_destroy");
    library.bind(z.image_scanner_set_config, "zbar_image_scanner_set_config");
    library.bind(z.image_create, "zbar_image_create");
    library.bind(z.image_destroy, "zbar_image_destroy");
    library.bind(z.image_set_format, "zbar_image_set_format");
    library.bind(z.image_set_size, "zbar_image_set_size");
    library.bind(z.image_set_data, "zbar_image_set_data");
    library.bind(z.scan_image, "zbar_scan_image");
    library.bind(z.image_first_symbol, "zbar_image_first_symbol");
    library.bind(z.symbol_next, "zbar_symbol_next");
    library.bind(z.symbol_get_type, "zbar_symbol_get_type");
    library.bind(z.symbol_get_data, "zbar_symbol_get_data");
    library.bind(z.symbol_get_data_length, "zbar_symbol_get_data_length");
    z.usable = library.usable();
    if (!z.usable) fnd::writeLog("no barcode reading: " + library.problem());
    return z;
  }();
  return loaded;
}

}  // namespace

std::vector<MetadataObject> decodeBarcodes(const fnd::Image& picture) {
  using namespace zbar;  // the C interface, which the C++ header puts in this namespace
  std::vector<MetadataObject> found;
  if (picture.width <= 0 || picture.height <= 0) return found;
  const Zbar& z = zbarLibrary();
  if (!z.usable) return found;
  auto gray = grayPixels(picture);

  zbar_image_scanner_t* scanner = z.image_scanner_create();
  z.image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
  for (auto symbology : {ZBAR_EAN13, ZBAR_EAN8, ZBAR_CODE128}) {
    z.image_scanner_set_config(scanner, symbology, ZBAR_CFG_ENABLE, 1);
  }
  zbar_image_t* image = z.image_create();
  z.image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
  z.image_set_size(image, static_cast<unsigned>(picture.width), static_cast<unsigned>(picture.height));
  z.image_set_data(image, gray.data(), gray.size(), nullptr);  // the vector outlives the image
  if (z.scan_image(scanner, image) > 0) {
    for (const zbar_symbol_t* symbol = z.image_first_symbol(image); symbol;
         symbol = z.symbol_next(symbol)) {
      MetadataObject code;
      switch (z.symbol_get_type(symbol)) {
        case ZBAR_EAN13:
          code.type = CodeType::Ean13;
          break;
        case ZBAR_EAN8:
          code.type = CodeType::Ean8;
          break;
        case ZBAR_CODE128:
          code.type = CodeType::Code128;
          break;
        default:
          continue;
      }
      code.stringValue.assign(z.symbol_get_data(symbol), z.symbol_get_data_length(symbol));
      found.push_back(std::move(code));
    }
  }
  z.image_destroy(image);
  z.image_scanner_destroy(scanner);
  return found;
}

LocalCameraSource::LocalCameraSource() = default;
LocalCameraSource::~LocalCameraSource() = default;

AuthorizationStatus LocalCameraSource::authorizationStatus() const {
  std::lock_guard lock(mutex_);
  return status_;
}

void LocalCameraSource::requestAccess(std::function<void(bool granted)> answer) {
  bool granted;
  {
    std::lock_guard lock(mutex_);
    record_.add("requestAccess");
    if (status_ == AuthorizationStatus::NotDetermined) {
      status_ = accessAnswer_ ? AuthorizationStatus::Authorized : AuthorizationStatus::Denied;
    }
    granted = status_ == AuthorizationStatus::Authorized;
  }
  if (answer) fnd::postToMain([answer = std::move(answer), granted] { answer(granted); });
}

bool LocalCameraSource::hasDevice() const {
  std::lock_guard lock(mutex_);
  return devicePresent_;
}

bool LocalCameraSource::hasTorch() const {
  std::lock_guard lock(mutex_);
  return devicePresent_ && torch_;
}

bool LocalCameraSource::hasFlash() const {
  std::lock_guard lock(mutex_);
  return devicePresent_ && flash_;
}

bool LocalCameraSource::lockForConfiguration() {
  std::lock_guard lock(mutex_);
  record_.add("lockForConfiguration");
  if (!devicePresent_ || lockRefused_) return false;
  locked_ = true;
  return true;
}

void LocalCameraSource::unlockForConfiguration() {
  std::lock_guard lock(mutex_);
  record_.add("unlockForConfiguration");
  locked_ = false;
}

bool LocalCameraSource::isTorchModeSupported(TorchMode) const { return hasTorch(); }

bool LocalCameraSource::isFlashModeSupported(FlashMode) const { return hasFlash(); }

void LocalCameraSource::setTorchMode(TorchMode mode) {
  std::lock_guard lock(mutex_);
  if (!locked_) throw std::logic_error("the torch is set only while the device is locked");
  if (!devicePresent_ || !torch_) throw std::logic_error("the device has no torch");
  record_.add("setTorchMode", {std::to_string(static_cast<int>(mode))});
  torchMode_ = mode;
}

void LocalCameraSource::setFlashMode(FlashMode mode) {
  std::lock_guard lock(mutex_);
  if (!locked_) throw std::logic_error("the flash is set only while the device is locked");
  if (!devicePresent_ || !flash_) throw std::logic_error("the device has no flash");
  record_.add("setFlashMode", {std::to_string(static_cast<int>(mode))});
  flashMode_ = mode;
}

TorchMode LocalCameraSource::torchMode() const {
  std::lock_guard lock(mutex_);
  return torchMode_;
}

FlashMode LocalCameraSource::flashMode() const {
  std::lock_guard lock(mutex_);
  return flashMode_;
}

void LocalCameraSource::setMetadataTypes(std::vector<CodeType> types) {
  std::lock_guard lock(mutex_);
  std::vector<std::string> names;
  for (auto type : types) names.emplace_back(codeTypeName(type));
  record_.add("setMetadataTypes", std::move(names));
  types_ = std::move(types);
}

void LocalCameraSource::setMetadataHandler(MetadataHandler handler) {
  std::lock_guard lock(mutex_);
  handler_ = handler ? std::make_shared<MetadataHandler>(std::move(handler)) : nullptr;
}

void LocalCameraSource::startRunning() {
  {
    std::lock_guard lock(mutex_);
    record_.add("startRunning");
    // The platform asks for access the first time the camera is used.
    if (status_ == AuthorizationStatus::NotDetermined) {
      record_.add("askUser");
      status_ = accessAnswer_ ? AuthorizationStatus::Authorized : AuthorizationStatus::Denied;
    }
    if (running_) return;
    running_ = true;
  }
  didStart();
}

void LocalCameraSource::stopRunning() {
  std::lock_guard lock(mutex_);
  record_.add("stopRunning");
  running_ = false;
}

bool LocalCameraSource::isRunning() const {
  std::lock_guard lock(mutex_);
  return running_;
}

std::shared_ptr<const fnd::Image> LocalCameraSource::previewFrame() const {
  std::lock_guard lock(mutex_);
  return preview_;
}

bool LocalCameraSource::canCapture() const {
  return running_ && devicePresent_ && status_ == AuthorizationStatus::Authorized;
}

void LocalCameraSource::showFrame(std::shared_ptr<const fnd::Image> picture,
                                  std::vector<MetadataObject> codes) {
  std::lock_guard lock(mutex_);
  if (!canCapture()) return;
  if (picture) preview_ = std::move(picture);
  std::erase_if(codes, [&](const MetadataObject& code) {
    return std::find(types_.begin(), types_.end(), code.type) == types_.end();
  });
  if (codes.empty() || !handler_) return;
  // Delivered on the main queue, as the screens ask; a frame still on its way
  // when the capture stops is dropped, so a stopped scan reports nothing more.
  fnd::postToMain([this, handler = handler_, codes = std::move(codes)] {
    {
      std::lock_guard again(mutex_);
      if (!running_) return;
    }
    (*handler)(codes);
  });
}

void LocalCameraSource::captureStillImage(StillHandler handler) {
  std::optional<StillImage> still;
  {
    std::lock_guard lock(mutex_);
    record_.add("captureStillImage");
  }
  {
    bool ready;
    {
      std::lock_guard lock(mutex_);
      ready = canCapture();
    }
    if (ready) still = takeStill();
  }
  worker_.post([handler = std::move(handler), still = std::move(still)]() mutable {
    if (handler) handler(std::move(still));
  });
}

void LocalCameraSource::setAuthorizationStatus(AuthorizationStatus status) {
  std::lock_guard lock(mutex_);
  status_ = status;
}

void LocalCameraSource::setAccessAnswer(bool grant) {
  std::lock_guard lock(mutex_);
  accessAnswer_ = grant;
}

void LocalCameraSource::setDevicePresent(bool present) {
  std::lock_guard lock(mutex_);
  devicePresent_ = present;
}

void LocalCameraSource::setTorchAndFlash(bool torch, bool flash) {
  std::lock_guard lock(mutex_);
  torch_ = torch;
  flash_ = flash;
}

void LocalCameraSource::setLockRefused(bool refused) {
  std::lock_guard lock(mutex_);
  lockRefused_ = refused;
}

void ScriptedCameraSource::showCodes(std::vector<MetadataObject> codes,
                                     std::shared_ptr<const fnd::Image> picture) {
  showFrame(std::move(picture), std::move(codes));
}

void ScriptedCameraSource::setStillImage(std::optional<StillImage> still) {
  std::lock_guard lock(mutex_);
  still_ = std::move(still);
}

std::optional<StillImage> ScriptedCameraSource::takeStill() {
  std::lock_guard lock(mutex_);
  return still_;
}

FileCameraSource::FileCameraSource(std::filesystem::path picture) : path_(std::move(picture)) {}

bool FileCameraSource::readFrame() {
  auto picture = fnd::decodeImageFile(path_);
  if (!picture) return false;
  auto codes = decodeBarcodes(*picture);
  showFrame(std::move(picture), std::move(codes));
  return true;
}

void FileCameraSource::didStart() { readFrame(); }

std::optional<StillImage> FileCameraSource::takeStill() {
  auto picture = fnd::decodeImageFile(path_);
  if (!picture) return std::nullopt;
  return StillImage{std::move(picture), ImageOrientation::Up};
}

std::shared_ptr<LocalCameraSource> makeConfiguredCamera() {
  auto& settings = fnd::Settings::shared();
  settings.define("camera.picture", "");
  settings.define("camera.authorization", "authorized");
  std::shared_ptr<LocalCameraSource> camera;
  if (auto picture = settings.value("camera.picture"); !picture.empty()) {
    camera = std::make_shared<FileCameraSource>(picture);
  } else {
    auto none = std::make_shared<ScriptedCameraSource>();
    none->setDevicePresent(false);
    camera = none;
  }
  if (auto status = parseAuthorizationStatus(settings.value("camera.authorization"))) {
    camera->setAuthorizationStatus(*status);
  }
  return camera;
}

}  // namespace svc
