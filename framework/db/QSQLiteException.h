#pragma once

// QSQLiteException is declared in QDBException.h, with the classes it goes with.
#include "framework/db/QDBException.h"
