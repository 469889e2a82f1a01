#pragma once

// The small pictures of the monitors' grids, drawn by the program: the green upward arrowhead, the
// red downward arrowhead, the bell and the yellow equals sign.

#include <QPixmap>

namespace zentor::MonitorPictures {

QPixmap High();   // 16 x 16 green upward arrowhead
QPixmap Low();    // 16 x 16 red downward arrowhead
QPixmap Alert();  // 16 x 16 bell
QPixmap Equal();  // 12 x 11 yellow equals sign on a transparent ground

}  // namespace zentor::MonitorPictures
