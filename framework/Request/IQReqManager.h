#pragma once

// IQReqManager is declared in QReqManager.h, with the classes it goes with.
#include "framework/Request/QReqManager.h"
