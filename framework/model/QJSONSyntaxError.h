#pragma once

// QJSONSyntaxError is declared in QJSONDeserializer.h, with the classes it goes with.
#include "framework/model/QJSONDeserializer.h"
