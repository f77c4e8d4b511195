#pragma once

// QParamKey is declared in QParams.h, with the classes it goes with.
#include "framework/base/QParams.h"
