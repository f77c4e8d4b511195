#pragma once

#include "framework/model/QJSONDeserializer.h"

// The JSON reader and writer that the records under test go through.
inline QJSONSerializeFactory& json() { return QJSONSerializeFactory::getInstance(); }
