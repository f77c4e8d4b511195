#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "features/composition/CompositionDetailViewController.h"
#include "features/composition/CompositionScreens.h"
#include "framework/model/QJSONDeserializer.h"
#include "platform/ui/Keyboard.h"
#include "tests/features/search/SearchFixture.h"
#include "tests/peer/CompositionStandIn.h"

namespace comptest {

using nlohmann::json;

// A record of the class read from JSON, as a reply gives it.
template <class T>
std::shared_ptr<T> recordOf(const json& value) {
  auto record = std::make_shared<T>();
  QJSONDeserializer().deserialize(value.dump(), record);
  return record;
}

// The composition screens against the stand-in, which serves the project's
// library unless a test gives an action of its own.
class CompositionFixture : public searchtest::SearchFixture {
 protected:
  CompositionFixture() {
    CompositionScreens::registerScreens();
    appData_->setHasCompositionGuide(true);  // the guide is a test of its own
    // Active, so the comment bar follows the keyboard; the delegate's start-up work is not run.
    auto delegate = d_.application().delegate();
    d_.application().setDelegate(nullptr);
    d_.application().simulateBecomeActive();
    d_.application().setDelegate(delegate);
    for (auto& [protocol, action] : library_->actions()) {
      onAction(protocol,
               [library = library_, action = action](const peer::AppRequest& r) { return action(r); });
    }
  }

  // A detail screen of a kind for a record, pushed.
  std::shared_ptr<CompositionDetailViewController> openDetail(const QModelPtr& model, unsigned type) {
    return pushScreen<CompositionDetailViewController>("CompositionDetailViewController",
                                                       [&](CompositionDetailViewController& s) {
                                                         s.setModel(model);
                                                         s.setType(type);
                                                       });
  }

  ui::ScopedKeyboard keyboard_;
  std::shared_ptr<peer::CompositionLibrary> library_ = std::make_shared<peer::CompositionLibrary>();
};

}  // namespace comptest
