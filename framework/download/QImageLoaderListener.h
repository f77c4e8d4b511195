#pragma once

// QImageLoaderListener is declared in QDownloader.h, with the classes it goes with.
#include "framework/download/QDownloader.h"
