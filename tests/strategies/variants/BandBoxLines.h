#pragma once

// The band procedures' drawings as text, for comparing with boxes worked out by hand: lines as
// "key r1:v1-r2:v2 colour" (hex), pictures as "key r:v picture", in the order the chart holds them.

#include "chart/control/ZentorChartX.h"

#include <gtest/gtest.h>

#include <QString>
#include <vector>

namespace zentor::test {

inline std::vector<QString> BandDrawings(const ZentorChartX& chart) {
    std::vector<QString> all;
    for (const ChartObject* o : chart.objects()) {
        if (o->kind == 604) {
            EXPECT_FALSE(o->selectable) << o->name.toStdString();
            all.push_back(QStringLiteral("%1 %2:%3-%4:%5 %6")
                              .arg(o->name)
                              .arg(o->record1)
                              .arg(o->value1)
                              .arg(o->record2)
                              .arg(o->value2)
                              .arg(o->color, 0, 16));
        } else if (o->kind == 505) {
            all.push_back(QStringLiteral("%1 %2:%3 %4")
                              .arg(o->name)
                              .arg(o->record1)
                              .arg(o->value1)
                              .arg(o->picture.mid(o->picture.lastIndexOf(QLatin1Char('/')) + 1)));
        }
    }
    return all;
}

// A box keyed by `key`: "V1" at `from`, "V2" at `to`.
inline std::vector<QString> BandBoxLines(int key, int from, int to, double top, double bottom, const char* colour) {
    const QString k = QString::number(key), f = QString::number(from), t = QString::number(to),
                  hi = QString::number(top), lo = QString::number(bottom), c = QLatin1String(colour);
    return {QStringLiteral("H1%1 %2:%3-%4:%3 %5").arg(k, f, hi, t, c),
            QStringLiteral("H2%1 %2:%3-%4:%3 %5").arg(k, f, lo, t, c),
            QStringLiteral("V1%1 %2:%3-%2:%4 %5").arg(k, f, hi, lo, c),
            QStringLiteral("V2%1 %2:%3-%2:%4 %5").arg(k, t, hi, lo, c)};
}

}  // namespace zentor::test
