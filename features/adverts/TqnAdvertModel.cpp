/*
 * Turns the advert server's JSON into advert objects. The list reader passes each element to
 * modelWithDictionary, then gives it a position and drops those marked with id -1, so callers get
 * a vector that may be empty but holds no null entries.
 */
#include "features/adverts/TqnAdvertModel.h"

#include "framework/model/QObjectModel.h"
#include "services/state/TqnAdvertSwitch.h"

std::shared_ptr<TqnAdvertModel> TqnAdvertModel::modelWithDictionary(const QObjectModel* d) {
  using namespace tqnadvert;
  auto m = std::make_shared<TqnAdvertModel>();
  m->aid = integerOf(d, "id");
  m->enterpriseId = integerOf(d, "enterpriseId");
  m->operationType = static_cast<std::uint64_t>(integerOf(d, "operationType"));
  m->name = textOf(d, "adName");
  m->content = textOf(d, "adContent");
  m->imageBig = textOf(d, "adImageUrl");
  m->imageThumb = textOf(d, "adImageThumbnailUrl");
  m->apkSourceUrl = textOf(d, "apkSourceUrl");
  m->appleStoreUrl = textOf(d, "appleStoreUrl");
  m->webPageUrl = textOf(d, "webPageUrl");
  return m;
}

std::vector<std::shared_ptr<TqnAdvertModel>> TqnAdvertModel::modelArrayWithDicArray(const QArrayModel* array,
                                                                                    std::uint64_t positionType) {
  std::vector<std::shared_ptr<TqnAdvertModel>> adverts;
  // A reply without a list reads as an empty list, which the fetch then reports as having no data.
  if (!array) return adverts;
  for (std::size_t i = 0; i < array->size(); ++i) {
    const auto object = array->getObjectModel(i);
    if (!object) continue;
    auto advert = modelWithDictionary(object.get());
    // Numbered on from the position asked for by its place in the reply,
    // whether or not an earlier element was dropped.
    advert->positionId = static_cast<std::int64_t>(positionType + i);
    // Dropping comes after numbering, so gaps remain: with positionType 5 and three elements, the
    // second of id -1, the result carries positions 5 and 7.
    if (advert->aid == -1) continue;
    adverts.push_back(std::move(advert));
  }
  return adverts;
}
