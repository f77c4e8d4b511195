#pragma once

// QRunLoopAction is declared in QRunLoop.h, with the classes it goes with.
#include "framework/runloop/QRunLoop.h"
