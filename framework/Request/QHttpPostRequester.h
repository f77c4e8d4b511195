#pragma once

// QHttpPostRequester is declared in AQRequester.h, with the classes it goes with.
#include "framework/Request/AQRequester.h"
