#pragma once

// QArgsBuilder is declared in QArgsModel.h, with the classes it goes with.
#include "framework/Request/QArgsModel.h"
