#pragma once

#include <string>

#include "app/views/ProgressHUDExtension.h"

// A passing text over the screen, the lists' and the paper detail's way of saying what happened.
inline void showText(const std::string& text) { ProgressHUDExtension::showOnlyText(text); }
