#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "models/book/TextbookVersions.h"

// One subject of "教材设置", shared by the subject grid and the edition
// choice it opens: the choice marks it set, and the grid shows that on return.
struct MyBookVersionCellModel {
  std::string image;  // the subject logo's file name
  std::string title;
  std::int64_t subjectId = 0;
  bool seleted = false;
  // The edition saved for the subject, as the edition choice's reply tells it.
  std::shared_ptr<TqnMatchingVersion> matchingVersion;

  static std::shared_ptr<MyBookVersionCellModel> modelWithImage(std::string image, std::string title) {
    auto model = std::make_shared<MyBookVersionCellModel>();
    model->image = std::move(image);
    model->title = std::move(title);
    return model;
  }
};
