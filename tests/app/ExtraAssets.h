#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Image.h"
#include "tests/peer/TempDir.h"

namespace apptest {

// Pictures of a test's own under asset names, next to the shipped assets,
// for the scope: a copy of the asset folder with the pictures added.
class ExtraAssets {
 public:
  explicit ExtraAssets(const std::vector<std::pair<std::string, ui::ImagePtr>>& pictures)
      : previous_(ui::assetDirectory()) {
    std::filesystem::copy(previous_, dir_.path(), std::filesystem::copy_options::recursive);
    std::ofstream manifest(dir_.path() / "manifest", std::ios::app);
    for (const auto& [name, image] : pictures) {
      const auto png = ui::encodePng(*image);
      std::ofstream(dir_.path() / (name + ".png"), std::ios::binary)
          .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
      manifest << name << "  " << name << ".png  " << image->size().width << "x" << image->size().height
               << "  " << image->scale() << "\n";
    }
    manifest.close();
    ui::setAssetDirectory(dir_.path());
  }
  ~ExtraAssets() { ui::setAssetDirectory(previous_); }
  ExtraAssets(const ExtraAssets&) = delete;
  ExtraAssets& operator=(const ExtraAssets&) = delete;

 private:
  peer::TempDir dir_;
  std::filesystem::path previous_;
};

}  // namespace apptest
