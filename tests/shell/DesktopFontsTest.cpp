// The windows' fonts on Linux: the setup installs Debian's metric-compatible fonts, so a caption
// asked for in Tahoma or Calibri keeps the width the windows were laid out for.

#include "shell/app/Workstation.h"

#include <gtest/gtest.h>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>

namespace zentor {
namespace {

TEST(DesktopFonts, TahomaAndCalibriResolveToTheirMetricTwins) {
    ASSERT_EQ(RegisterDesktopFonts(), 2) << "fonts-wine is not installed (scripts/setup installs it)";
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("Tahoma"))).family(), QStringLiteral("Tahoma"));
    const QString calibri = QFontInfo(QFont(QStringLiteral("Calibri"))).family();
    EXPECT_TRUE(calibri == QLatin1String("Carlito") || calibri == QLatin1String("Calibri")) << calibri.toStdString();
    // Tahoma 8 sets the trade manager's side tab "Basic" narrower than the wide fallback did.
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSize(8);
    QFont fallback(QStringLiteral("DejaVu Sans"));
    fallback.setPointSize(8);
    EXPECT_LT(QFontMetrics(tahoma).horizontalAdvance(QStringLiteral("Basic")),
              QFontMetrics(fallback).horizontalAdvance(QStringLiteral("Basic")));
}

}  // namespace
}  // namespace zentor
