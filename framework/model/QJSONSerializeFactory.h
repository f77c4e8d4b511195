#pragma once

// QJSONSerializeFactory is declared in QJSONDeserializer.h, with the classes it goes with.
#include "framework/model/QJSONDeserializer.h"
