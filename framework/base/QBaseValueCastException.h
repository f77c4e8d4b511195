#pragma once

// QBaseValueCastException is declared in QBaseValue.h, with the classes it goes with.
#include "framework/base/QBaseValue.h"
