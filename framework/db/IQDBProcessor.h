#pragma once

// IQDBProcessor is declared in QDBProcessor.h, with the classes it goes with.
#include "framework/db/QDBProcessor.h"
