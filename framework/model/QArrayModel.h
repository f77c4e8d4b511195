#pragma once

// QArrayModel is declared in QObjectModel.h, with the classes it goes with.
#include "framework/model/QObjectModel.h"
