#pragma once

#include <QColor>
#include <QString>

// What the chart view's tests draw on: one symbol, and the colours they look for in the picture.
namespace zentor::viewtest {

inline const QString kSym = QStringLiteral("TEST");
inline const QColor kWhite(255, 255, 255), kGreen(0, 255, 0), kRed(255, 0, 0), kBlack(0, 0, 0);

}  // namespace zentor::viewtest
