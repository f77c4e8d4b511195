#pragma once

#include "platform/ui/View.h"

namespace ui {

// The top of a shown view tree.
class Window : public View {
  UI_CLASS(Window, View)

 public:
  using View::View;
};

}  // namespace ui
