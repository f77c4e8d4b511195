#pragma once

// QReqResultContext is declared in QCommContext.h, with the classes it goes with.
#include "framework/Request/QCommContext.h"
