#include "movers/MoversGrid.h"

#include "platform/Basic.h"

#include <cmath>

namespace zentor {

std::uint32_t MoversColourOf(const QString& text) {
    const double value = basic::leadingNumber(text);
    if (!std::isfinite(value) || value < 0 || value > 4294967295.0) return 0;
    return static_cast<std::uint32_t>(value);
}

namespace MoversText {

QString Fixed(double value) {
    if (!std::isfinite(value)) return QString::number(value);
    // The hundredths are decided on the value read with 15 significant digits, so binary noise
    // never decides a half (2.675 gives 2.68).
    const double scaled = QString::number(value * 100.0, 'g', 15).toDouble();
    const QString text = QString::number(std::round(scaled) / 100.0, 'f', 2);
    return text == QLatin1String("-0.00") ? QStringLiteral("0.00") : text;
}

QString Percent(double value) { return Fixed(value) + u'%'; }

QString General(double value) { return basic::numberToText(value); }

}  // namespace MoversText

}  // namespace zentor
