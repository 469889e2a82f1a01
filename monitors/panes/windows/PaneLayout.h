#pragma once

// The layouts of the monitor pane windows are written in twips, as the windows were designed;
// each length becomes whole pixels as the grids round them.

#include "platform/grid/FlexGridModel.h"

namespace zentor::pane_layout {

inline int px(int twips) { return grid::twipsToPixels(twips); }

}  // namespace zentor::pane_layout
