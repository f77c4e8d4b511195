#pragma once

// QFieldSelectionItem is declared in AQBaseModel.h, with the classes it goes with.
#include "framework/model/AQBaseModel.h"
