#pragma once

// QFileData is generated with the other envelopes (Envelopes.records) into Envelopes.h.
#include "framework/Request/Envelopes.h"
