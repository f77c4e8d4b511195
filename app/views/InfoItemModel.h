#pragma once

#include <cstdint>
#include <memory>
#include <string>

// One option of a choice: the drop-down condition panel's options (the
// catch-all has the id -1) and the upload forms' list picker.
class InfoItemModel {
 public:
  InfoItemModel() = default;
  InfoItemModel(std::string name, std::int64_t itemId) : name_(std::move(name)), itemId_(itemId) {}
  InfoItemModel(std::string name, std::string subTitle)
      : name_(std::move(name)), subTitle_(std::move(subTitle)) {}

  static std::shared_ptr<InfoItemModel> modelWithName(std::string name, std::int64_t itemId) {
    return std::make_shared<InfoItemModel>(std::move(name), itemId);
  }
  static std::shared_ptr<InfoItemModel> modelWithName(std::string name, std::string subTitle) {
    return std::make_shared<InfoItemModel>(std::move(name), std::move(subTitle));
  }

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  std::int64_t itemId() const { return itemId_; }
  void setItemId(std::int64_t itemId) { itemId_ = itemId; }
  const std::string& subTitle() const { return subTitle_; }
  void setSubTitle(std::string subTitle) { subTitle_ = std::move(subTitle); }

 private:
  std::string name_;
  std::int64_t itemId_ = 0;
  std::string subTitle_;
};
