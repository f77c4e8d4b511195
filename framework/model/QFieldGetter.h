#pragma once

// QFieldGetter is declared in QField.h, with the classes it goes with.
#include "framework/model/QField.h"
