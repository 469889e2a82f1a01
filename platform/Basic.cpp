#include "platform/Basic.h"

#include "platform/BasicError.h"
#include "platform/DecimalDigits.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace zentor::basic {

namespace {

// Scans the longest number at the start of `text` (after leading blanks). Returns the number of
// characters consumed (0 when none) and the value.
qsizetype scanNumber(QStringView text, double* out) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t')) ++i;
    const qsizetype start = i;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) ++i;
    qsizetype digits = 0;
    while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && text[i].unicode() < 128 && text[i].isDigit()) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0) {
        *out = 0.0;
        return 0;
    }
    qsizetype end = i;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (text[j] == u'+' || text[j] == u'-')) ++j;
        qsizetype expDigits = 0;
        while (j < n && text[j].unicode() < 128 && text[j].isDigit()) {
            ++j;
            ++expDigits;
        }
        if (expDigits > 0) end = j;
    }
    const QByteArray ascii = text.mid(start, end - start).toLatin1();
    *out = std::strtod(ascii.constData(), nullptr);
    return end;
}

}  // namespace

double powerOfTen(int exponent) {
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (exponent >= 0 && exponent <= 15) return kPowers[exponent];
    return std::pow(10.0, exponent);
}

double fifteenDigits(double value) {
    char buf[64];
    const std::to_chars_result text = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    double clean = value;
    std::from_chars(buf, text.ptr, clean);
    return clean;
}

double roundHalfEven(double value, int decimals) {
    if (!std::isfinite(value)) return value;
    if (decimals < 0) decimals = 0;
    if (decimals > 15) decimals = 15;
    const double scale = powerOfTen(decimals);
    const double scaled = value * scale;
    if (std::fabs(scaled) >= 4.5e15) return value;  // nothing left to round
    // Away from a half the decimal value and the binary one round alike: the 15-digit text moves
    // the value by far less than the margin, so only a near-half needs the text.
    const double nearest = std::floor(scaled + 0.5);
    if (std::fabs(std::fabs(scaled - nearest) - 0.5) > std::fabs(scaled) * 1e-13 + 1e-13) {
        const double result = nearest / scale;
        return result == 0.0 ? 0.0 : result;
    }
    // Decide on the decimal value with 15 significant digits, so that 2.5 * 10 is an exact half
    // and 0.125 * 100 = 12.5 is a half, while the binary noise of a product does not make one.
    // With d digits before the point that value keeps 15 - d decimals, so it is the half k + 0.5
    // itself exactly when the scaled value lies within half a unit of the last kept decimal of it;
    // otherwise it lies on the same side of the half as the scaled value. The difference from the
    // half is exact (the two are that close), and a double never lies exactly on that bound, as
    // the bound is no dyadic number. Beyond 13 digits the text decides.
    const double k = std::floor(scaled);
    const double magnitude = std::fabs(k + 0.5);
    int digits = 0;
    while (digits < 15 && magnitude >= powerOfTen(digits)) ++digits;
    if (digits <= 13) {
        const double offset = scaled - (k + 0.5);
        const double bound = 0.5 / powerOfTen(15 - digits);
        double rounded;
        if (std::fabs(offset) < bound) {
            const double half = k * 0.5;
            rounded = std::floor(half) == half ? k : k + 1.0;
        } else {
            rounded = offset > 0 ? k + 1.0 : k;
        }
        const double result = rounded / scale;
        return result == 0.0 ? 0.0 : result;
    }
    const double clean = fifteenDigits(scaled);
    const double floorV = std::floor(clean);
    const double diff = clean - floorV;
    double rounded;
    if (diff > 0.5) {
        rounded = floorV + 1.0;
    } else if (diff < 0.5) {
        rounded = floorV;
    } else {
        // floorV is a whole number below 2^53, so its half is exact and whole when floorV is even.
        const double half = floorV * 0.5;
        rounded = std::floor(half) == half ? floorV : floorV + 1.0;
    }
    const double result = rounded / scale;
    return result == 0.0 ? 0.0 : result;
}

double leadingNumber(QStringView text) {
    double v = 0.0;
    scanNumber(text, &v);
    return v;
}

double checkedLeadingNumber(QStringView text) {
    const double v = leadingNumber(text);
    if (!std::isfinite(v)) throw BasicError::overflow();
    return v;
}

std::optional<double> strictNumber(QStringView text) {
    const QStringView t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    double v = 0.0;
    const qsizetype used = scanNumber(t, &v);
    if (used == 0 || used != t.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<std::int32_t> strictWholeNumber(QStringView text) {
    const auto v = strictNumber(text);
    if (!v) return std::nullopt;
    const double r = roundHalfEven(*v, 0);
    if (r < std::numeric_limits<std::int32_t>::min() || r > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(r);
}

std::int16_t toInt16(double value) {
    const double r = roundHalfEven(value, 0);
    if (!(r >= -32768.0 && r <= 32767.0)) throw BasicError::overflow();
    return static_cast<std::int16_t>(r);
}

std::int32_t toInt32(double value) {
    const double r = roundHalfEven(value, 0);
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) throw BasicError::overflow();
    return static_cast<std::int32_t>(r);
}

std::int16_t checkedAdd16(std::int32_t a, std::int32_t b) {
    const std::int64_t s = std::int64_t{a} + b;
    if (s < -32768 || s > 32767) throw BasicError::overflow();
    return static_cast<std::int16_t>(s);
}

std::int32_t checkedAdd32(std::int64_t a, std::int64_t b) {
    std::int64_t s = 0;
    if (__builtin_add_overflow(a, b, &s) || s < std::numeric_limits<std::int32_t>::min() ||
        s > std::numeric_limits<std::int32_t>::max())
        throw BasicError::overflow();
    return static_cast<std::int32_t>(s);
}

std::int32_t checkedMul32(std::int64_t a, std::int64_t b) {
    std::int64_t p = 0;
    if (__builtin_mul_overflow(a, b, &p) || p < std::numeric_limits<std::int32_t>::min() ||
        p > std::numeric_limits<std::int32_t>::max())
        throw BasicError::overflow();
    return static_cast<std::int32_t>(p);
}

QString numberToText(double value) {
    if (std::isnan(value)) return QStringLiteral("NaN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (value == 0.0) return QStringLiteral("0");
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    QString s = QString::fromLatin1(buf);
    const qsizetype e = s.indexOf(u'e');
    if (e >= 0) {
        // 1e+16 -> 1E+16, 1e-05 -> 1E-05: the exponent keeps at least two digits.
        s[e] = u'E';
    }
    return s;
}

QString numberToText(std::int64_t value) { return QString::number(value); }

QString numberToTextWithSign(std::int64_t value) {
    return value < 0 ? QString::number(value) : u' ' + QString::number(value);
}

QByteArray toLatin1Bytes(QStringView text) {
    QByteArray out;
    out.resize(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        out[i] = c <= 0xFF ? static_cast<char>(c) : '?';
    }
    return out;
}

QByteArray toWindows1252Bytes(QStringView text) {
    // The characters of bytes 0x80 to 0x9F; 0 marks the five bytes the code page leaves unassigned.
    static constexpr char16_t kHigh[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    QByteArray out;
    out.resize(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        char byte = '?';
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            byte = static_cast<char>(c);
        } else {
            for (int k = 0; k < 32; ++k) {
                if (kHigh[k] != 0 && kHigh[k] == c) byte = static_cast<char>(0x80 + k);
            }
        }
        out[i] = byte;
    }
    return out;
}

QString fromLatin1Bytes(const QByteArray& bytes) { return QString::fromLatin1(bytes); }

bool equalsNoCase(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace zentor::basic
