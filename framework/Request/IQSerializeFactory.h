#pragma once

// IQSerializeFactory is declared in QCommConfig.h, with the classes it goes with.
#include "framework/Request/QCommConfig.h"
