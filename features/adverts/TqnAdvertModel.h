#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QArrayModel;
class QObjectModel;

// One advert of the own advert server. Numbers may come as numbers or as
// numeric texts; anything missing reads as 0 or an empty text.
class TqnAdvertModel {
 public:
  std::int64_t aid = 0;  // -1: an advert to drop
  std::int64_t enterpriseId = 0;
  // What a tap does: 2 opens appleStoreUrl, 3 opens webPageUrl in the
  // in-app web page; other values only count the tap.
  std::uint64_t operationType = 0;
  std::string name;         // "adName"
  std::string content;      // "adContent", the row title
  std::string imageBig;     // "adImageUrl", the splash picture's path
  std::string imageThumb;   // "adImageThumbnailUrl"; the full address once in a row
  std::string apkSourceUrl;
  std::string appleStoreUrl;
  std::string webPageUrl;
  std::int64_t positionId = 0;  // set by the list reader
  // Set once a display or click log about this advert succeeded.
  bool hasDisplayReportSuccessed = false;

  static std::shared_ptr<TqnAdvertModel> modelWithDictionary(const QObjectModel* dictionary);
  // The adverts of one fetch, in order, without those of id -1. Each carries
  // the position it was fetched for.
  static std::vector<std::shared_ptr<TqnAdvertModel>> modelArrayWithDicArray(const QArrayModel* array,
                                                                            std::uint64_t positionType);
};
