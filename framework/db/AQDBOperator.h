#pragma once

// AQDBOperator is declared in AQSQLiteOpenHelper.h, with the classes it goes with.
#include "framework/db/AQSQLiteOpenHelper.h"
