#pragma once

// How the generated record classes take their fields' values from a getter:
// one copy for all of them, whose sources may share a translation unit.

#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <utility>

#include "framework/model/AQBaseModel.h"
#include "framework/model/QField.h"

// A field's text, moved out of the reader's getter; any other value
// leaves the field absent.
inline std::optional<std::string> fieldText(const IQFieldGetter& getter) { return getter.takeStringValue(); }
inline std::optional<std::string> fieldText(QFieldGetter& getter) { return getter.takeStringValue(); }

// A field's model as the field's class. A model of another class is
// converted into a new T, so no field of it is lost; no model leaves the
// field absent.
template <class T>
std::shared_ptr<T> asFieldModel(const QModelPtr& model) {
  if (!model) return nullptr;
  if (auto typed = std::dynamic_pointer_cast<T>(model)) return typed;
  auto made = std::make_shared<T>();
  model->convert(made);
  return made;
}

template <class T>
std::shared_ptr<T> fieldModel(const IQFieldGetter& getter) {
  return asFieldModel<T>(getter.getModelValue());
}

// The same for the reader's getter, whose model is taken over: it is
// mostly the one this field's createModel made, of T itself.
template <class T>
std::shared_ptr<T> fieldModel(QFieldGetter& getter) {
  QModelPtr model = getter.takeModelValue();
  if (!model) return nullptr;
  const AQBaseModel& made = *model;
  if (typeid(made) == typeid(T)) return std::static_pointer_cast<T>(std::move(model));
  return asFieldModel<T>(model);
}
