#pragma once

// QPropertyListEditor is declared in QPropertyList.h, with the classes it goes with.
#include "framework/prefs/QPropertyList.h"
