#pragma once

// QUISecurityReqTaskListener is declared in QReqTaskListener.h, with the classes it goes with.
#include "framework/Request/QReqTaskListener.h"
