#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/ImageFile.h"
#include "platform/services/Authorization.h"
#include "platform/services/LocalClient.h"

// The camera as the scanning and photo screens use it: the authorisation for
// video, the default (back) video device with its torch and flash, a running
// capture that reports the barcodes it reads, and still photos.
namespace svc {

enum class CodeType { Ean13, Ean8, Code128, Other };
const char* codeTypeName(CodeType type);

// One machine-readable code seen by the camera.
struct MetadataObject {
  CodeType type = CodeType::Other;
  std::string stringValue;
  bool operator==(const MetadataObject&) const = default;
};

enum class TorchMode { Off = 0, On = 1, Auto = 2 };
using FlashMode = TorchMode;

// How the picture's pixels relate to the upright scene, as a photo carries it.
enum class ImageOrientation { Up = 0, Down = 1, Left = 2, Right = 3 };

struct StillImage {
  std::shared_ptr<const fnd::Image> image;
  ImageOrientation orientation = ImageOrientation::Up;
};

// Codes are read from any part of the picture; no region of interest.
std::vector<MetadataObject> decodeBarcodes(const fnd::Image& picture);

class CameraSource {
 public:
  using MetadataHandler = std::function<void(const std::vector<MetadataObject>&)>;
  using StillHandler = std::function<void(std::optional<StillImage>)>;

  virtual ~CameraSource() = default;

  virtual AuthorizationStatus authorizationStatus() const = 0;
  // Asks the user on first use; answers on the main queue.
  virtual void requestAccess(std::function<void(bool granted)> answer) = 0;

  // The default video device (the back camera).
  virtual bool hasDevice() const = 0;
  virtual bool hasTorch() const = 0;
  virtual bool hasFlash() const = 0;
  // Torch and flash are changed only between lock and unlock
  // (std::logic_error otherwise); the lock may be refused.
  virtual bool lockForConfiguration() = 0;
  virtual void unlockForConfiguration() = 0;
  virtual bool isTorchModeSupported(TorchMode mode) const = 0;
  virtual bool isFlashModeSupported(FlashMode mode) const = 0;
  virtual void setTorchMode(TorchMode mode) = 0;
  virtual void setFlashMode(FlashMode mode) = 0;
  virtual TorchMode torchMode() const = 0;
  virtual FlashMode flashMode() const = 0;

  // Which code types the capture reports; none until set.
  virtual void setMetadataTypes(std::vector<CodeType> types) = 0;
  // Called on the main queue with the codes of a frame (never an empty list).
  virtual void setMetadataHandler(MetadataHandler handler) = 0;
  virtual void startRunning() = 0;
  virtual void stopRunning() = 0;
  virtual bool isRunning() const = 0;
  // The picture the preview shows; null while nothing is captured.
  virtual std::shared_ptr<const fnd::Image> previewFrame() const = 0;

  // Takes a photo; the answer comes on the camera's own thread, as the
  // platform's does (none when there is no device, access or picture).
  virtual void captureStillImage(StillHandler handler) = 0;
};

// The behaviour every local camera shares; the state is set by tests or by
// the application's settings. Thread-safe.
class LocalCameraSource : public CameraSource {
 public:
  LocalCameraSource();
  ~LocalCameraSource() override;

  AuthorizationStatus authorizationStatus() const override;
  void requestAccess(std::function<void(bool granted)> answer) override;
  bool hasDevice() const override;
  bool hasTorch() const override;
  bool hasFlash() const override;
  bool lockForConfiguration() override;
  void unlockForConfiguration() override;
  bool isTorchModeSupported(TorchMode mode) const override;
  bool isFlashModeSupported(FlashMode mode) const override;
  void setTorchMode(TorchMode mode) override;
  void setFlashMode(FlashMode mode) override;
  TorchMode torchMode() const override;
  FlashMode flashMode() const override;
  void setMetadataTypes(std::vector<CodeType> types) override;
  void setMetadataHandler(MetadataHandler handler) override;
  void startRunning() override;
  void stopRunning() override;
  bool isRunning() const override;
  std::shared_ptr<const fnd::Image> previewFrame() const override;
  void captureStillImage(StillHandler handler) override;

  // The device as a test or the settings describe it.
  void setAuthorizationStatus(AuthorizationStatus status);
  // What the user answers when asked (not determined only).
  void setAccessAnswer(bool grant);
  void setDevicePresent(bool present);
  void setTorchAndFlash(bool torch, bool flash);
  void setLockRefused(bool refused);

  // Every call the screens made: "startRunning", "setTorchMode" ...
  const CallRecord& record() const { return record_; }
  // The camera's own thread, on which stills are delivered.
  SerialWorker& captureThread() { return worker_; }

 protected:
  // A frame with these codes and this picture; reported when running with
  // access and a device, filtered by the metadata types.
  void showFrame(std::shared_ptr<const fnd::Image> picture, std::vector<MetadataObject> codes);
  virtual std::optional<StillImage> takeStill() = 0;
  // Called by startRunning after the camera runs, unlocked.
  virtual void didStart() {}
  bool canCapture() const;

  mutable std::mutex mutex_;

 private:
  CallRecord record_;
  AuthorizationStatus status_ = AuthorizationStatus::Authorized;
  bool accessAnswer_ = true;
  bool devicePresent_ = true;
  bool torch_ = true;
  bool flash_ = true;
  bool lockRefused_ = false;
  bool locked_ = false;
  TorchMode torchMode_ = TorchMode::Off;
  FlashMode flashMode_ = TorchMode::Off;
  std::vector<CodeType> types_;
  std::shared_ptr<MetadataHandler> handler_;
  bool running_ = false;
  std::shared_ptr<const fnd::Image> preview_;
  SerialWorker worker_;
};

// A camera whose frames and photos the test gives.
class ScriptedCameraSource final : public LocalCameraSource {
 public:
  // The camera sees a frame with these codes now.
  void showCodes(std::vector<MetadataObject> codes, std::shared_ptr<const fnd::Image> picture = nullptr);
  // The photo the next still captures give; none makes them fail.
  void setStillImage(std::optional<StillImage> still);

 private:
  std::optional<StillImage> takeStill() override;
  std::optional<StillImage> still_;
};

// A camera pointed at a picture file: each frame is that picture and its
// codes are read with ZBar; a still is the picture itself.
class FileCameraSource final : public LocalCameraSource {
 public:
  explicit FileCameraSource(std::filesystem::path picture);

  // Reads the file again and reports its codes as the next frame; false when
  // the file holds no picture. startRunning reads the first frame.
  bool readFrame();

 private:
  std::optional<StillImage> takeStill() override;
  void didStart() override;
  std::filesystem::path path_;
};

// The application's camera: a file camera on the picture named by the
// setting "camera.picture", else a camera without a device. The setting
// "camera.authorization" gives the access status (default "authorized").
std::shared_ptr<LocalCameraSource> makeConfiguredCamera();

}  // namespace svc
