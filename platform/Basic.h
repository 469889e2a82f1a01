#pragma once

// The small runtime of number and text rules that the settings files, the logs and the broker
// requests were designed around: rounding half to even, the leading-number reading of a text,
// strict parses that fail, 16/32-bit range checks and the shortest number-to-text form.
// Nothing here depends on the machine's locale.

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

namespace zentor::basic {

// Rounds to `decimals` places (0 to 15), a half going to the even neighbour. The decision is taken
// on the scaled value read with 15 significant digits, so binary noise never decides: 0.125 to two
// places is 0.12, 2.675 is 2.68 and 101.23 - 101 is 0.23.
double roundHalfEven(double value, int decimals = 0);

// The number at the start of the text: blanks skipped, an optional sign, digits with "." as the
// decimal point and an optional exponent. 0 when the text does not start with a number.
double leadingNumber(QStringView text);

// The same for the number fields of answers from outside: a leading number beyond the range of a
// double ("1e400") raises BasicError::overflow() instead of giving an infinity, so it is refused
// like any unreadable field rather than stored.
double checkedLeadingNumber(QStringView text);

// The whole (trimmed) text must be a decimal number with "." as decimal point within the range of a
// double; otherwise nothing.
std::optional<double> strictNumber(QStringView text);

// The whole text must be a number; it is rounded half to even to a whole number that must fit in
// 32 bits; otherwise nothing.
std::optional<std::int32_t> strictWholeNumber(QStringView text);

// Rounds half to even and checks the range; throws BasicError::overflow() outside it.
std::int16_t toInt16(double value);
std::int32_t toInt32(double value);

// Whole-number arithmetic that fails instead of wrapping.
std::int16_t checkedAdd16(std::int32_t a, std::int32_t b);
std::int32_t checkedAdd32(std::int64_t a, std::int64_t b);
std::int32_t checkedMul32(std::int64_t a, std::int64_t b);

// Shortest text of a number with up to 15 significant digits: 250 -> "250", 2.5 -> "2.5",
// 0.1 + 0.2 -> "0.3", 1e16 -> "1E+16". No leading blank.
QString numberToText(double value);
QString numberToText(std::int64_t value);

// The same with the leading blank that the number-to-text conversion of the settings keys puts
// before a number that is not negative (" 12", "-7").
QString numberToTextWithSign(std::int64_t value);

// One byte per character: characters up to U+00FF keep their code, every other character becomes
// "?" (the page's substitute character).
QByteArray toLatin1Bytes(QStringView text);

// One byte per character in windows-1252, the ANSI code page of Western Windows: Latin-1's
// printable characters and the 27 that it places at 0x80 to 0x9F ("€", "–", "’", ...) keep their
// meaning; every other character becomes "?".
QByteArray toWindows1252Bytes(QStringView text);
QString fromLatin1Bytes(const QByteArray& bytes);

// Case-insensitive comparison of texts (ASCII and Latin-1 letters), as the settings names and the
// registry names are compared.
bool equalsNoCase(QStringView a, QStringView b);

}  // namespace zentor::basic
