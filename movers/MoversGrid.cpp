#include "movers/MoversGrid.h"

#include "platform/Basic.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zentor {

std::uint32_t MoversColourOf(const QString& text) {
    const double value = basic::leadingNumber(text);
    if (!std::isfinite(value) || value < 0 || value > 4294967295.0) return 0;
    return static_cast<std::uint32_t>(value);
}

namespace MoversText {

namespace {

// The text of a whole number of hundredths: "-12.05", "0.07"; never "-0.00".
QString fixedFromCents(std::int64_t cents) {
    if (cents == 0) return QStringLiteral("0.00");
    char buffer[32];
    char* end = buffer + sizeof buffer;
    char* p = end;
    const bool negative = cents < 0;
    std::uint64_t v = negative ? static_cast<std::uint64_t>(-cents) : static_cast<std::uint64_t>(cents);
    for (int digit = 0; digit < 2; ++digit, v /= 10) *--p = static_cast<char>('0' + v % 10);
    *--p = '.';
    do {
        *--p = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (negative) *--p = '-';
    return QString::fromLatin1(p, static_cast<qsizetype>(end - p));
}

}  // namespace

QString Fixed(double value) {
    if (!std::isfinite(value)) return QString::number(value);
    // Every cell of a movers list is one of these texts, so the common case is worked out in
    // whole hundredths. Reading the value with 15 significant digits can move it across a half
    // only when it lies within that precision of one; those, and values too large for whole
    // hundredths, take the long way below.
    const double hundredths = value * 100.0;
    if (std::fabs(hundredths) < 1e13) {
        const double fraction = std::fabs(hundredths - std::trunc(hundredths));
        if (std::fabs(fraction - 0.5) > std::max(std::fabs(hundredths) * 1e-14, 1e-15))
            return fixedFromCents(static_cast<std::int64_t>(std::round(hundredths)));
    }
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
