#pragma once

// QStringUtil is declared in QUtil.h, with the classes it goes with.
#include "framework/base/QUtil.h"
