#pragma once

// QToStringSerializer is declared in QJSONSerializer.h, with the classes it goes with.
#include "framework/model/QJSONSerializer.h"
