#pragma once

// QSQLiteCursor is declared in QSQLiteDatabase.h, with the classes it goes with.
#include "framework/db/QSQLiteDatabase.h"
