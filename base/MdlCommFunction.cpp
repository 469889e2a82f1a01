/*
 * Collects stateless helpers for text, hex, prices, grids and waiting. Failures are reported in
 * two ways: some functions return a neutral value such as an empty text, the zero date or 0, while
 * others throw a BasicError that the caller must handle. The wait keeps the user interface
 * running, so other code may run before it returns.
 */
#include "base/MdlCommFunction.h"

#include "base/EventLog.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "platform/FileIo.h"

#include <QAbstractItemModel>
#include <cmath>
#include <limits>

namespace zentor::MdlCommFunction {

namespace {

// Removes the space character only. Tabs and line breaks stay, so GetTextLine does not lose
// leading empty lines and its line numbers hold.
QString trimBlanks(const QString& text) {
    qsizetype start = 0, end = text.size();
    while (start < end && text[start] == u' ') ++start;
    while (end > start && text[end - 1] == u' ') --end;
    return text.mid(start, end - start);
}

int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    return -1;
}

// The tick size in price units; 0 marks an unknown class, which the caller must catch before
// dividing.
double tickOfClass(std::int32_t tickClass) {
    switch (tickClass) {
        case 1:
            return 0.05;
        case 2:
            return 0.1;
        case 3:
            return 0.5;
        case 4:
            return 1;
        case 5:
            return 10;
        case 6:
            return 20;
        case 7:
            return 50;
        case 8:
            return 100;
        case 9:
            return 200;
        default:
            return 0;
    }
}

}  // namespace

dt::OleDate ParseDdMmmYyyy(const QString& text) {
    // "24DEC2026" is cut into "24/DEC/2026". The positions are fixed, so a one-digit day needs its
    // leading zero.
    const QString joined = text.mid(0, 2) + u'/' + text.mid(2, 3) + u'/' + text.mid(5, 4);
    const auto d = dt::parseDate(joined);
    return d ? *d : dt::kZeroDate;
}

QString RemoveAmpersand(const QString& text) {
    QString s = text;
    s.remove(u'&');
    return s;
}

QString RemoveDashes(const QString& text) {
    QString s = text;
    s.remove(u'-');
    return s;
}

QString GetCapitalLetters(const QString& text) {
    QString out;
    // Upper-cased first, so small letters are kept as capitals and not dropped: "Nifty 50" gives
    // "NIFTY".
    for (QChar c : text.toUpper())
        if (c.unicode() >= u'A' && c.unicode() <= u'Z') out += c;
    return out;
}

QString GetTextLine(const QString& text, int lineNumber) {
    const QString t = trimBlanks(text);
    if (t.isEmpty() || lineNumber < 0) return {};
    // Lines count from 0 and end at CR LF only; a lone line feed stays inside its line.
    const QStringList lines = t.split(QStringLiteral("\r\n"));
    return lineNumber < lines.size() ? lines[lineNumber] : QString();
}

QString FormatInGroups(const QString& text, std::int32_t groupLength) {
    // A length of 0 would keep the loop below from ever advancing. With length 3, "ABCDEFGH"
    // becomes "ABC-DEF-GH".
    if (groupLength <= 0) return {};
    QStringList groups;
    for (qsizetype i = 0; i < text.size(); i += groupLength) groups << text.mid(i, groupLength);
    return groups.join(u'-');
}

// Two capital digits for each Latin-1 byte: "AB" gives "4142".
QString TextToHex(const QString& text) {
    const QByteArray bytes = basic::toLatin1Bytes(text);
    return QString::fromLatin1(bytes.toHex()).toUpper();
}

QString HexToText(const QString& text) {
    QByteArray out;
    out.reserve(text.size() / 2 + 1);
    for (qsizetype i = 0; i < text.size(); i += 2) {
        const int hi = hexDigit(text[i]);
        if (hi < 0) throw BasicError::typeMismatch();
        if (i + 1 < text.size()) {
            const int lo = hexDigit(text[i + 1]);
            if (lo < 0) throw BasicError::typeMismatch();
            out.append(static_cast<char>(hi * 16 + lo));
        } else {
            // A single digit left at the end is a byte of its own: "414" gives the bytes 0x41 and
            // 0x04.
            out.append(static_cast<char>(hi));
        }
    }
    return basic::fromLatin1Bytes(out);
}

double AbsValue(double value) { return std::fabs(value); }

double NegAbsValue(double value) { return -std::fabs(value); }

double RoundToTickSize(double price, std::int32_t tickClass, std::int32_t direction) {
    // Checked before the tick class, so an unknown direction gives 0 even when the class is
    // unknown too.
    if (direction != 1 && direction != 2) return 0;
    const double tick = tickOfClass(tickClass);
    if (tick == 0) throw BasicError::divisionByZero();
    // Ticks of 10 and more work on the whole price: 1234 with tick 10 gives 1230 for direction 1
    // and 1240 for direction 2.
    if (tickClass > 4) {
        const std::int32_t floor = basic::toInt32(std::trunc(price / tick) * tick);
        return direction == 1 ? floor : floor + tick;
    }
    const double a = std::fabs(price);
    const double i = std::trunc(a);
    // Finer ticks work on the fraction alone. For 101.23 with tick 0.05, f is 0.23, t is 4.6 and
    // r, the part beyond the last full tick, is 0.03. Direction 1 gives 101.20 and direction 2
    // gives 101.25.
    const double f = basic::roundHalfEven(a - i, 2);
    const double t = basic::roundHalfEven(f / tick, 2);
    const double r = basic::roundHalfEven((t - std::trunc(t)) * tick, 2);
    // Every tick is a whole number of paise, so the result is exact at two decimals; rounding
    // there removes the binary noise of the sums (101.19999999999999 is 101.2).
    const double result = direction == 1 ? i + (f - r) : i + (f - r + tick);
    return basic::roundHalfEven(result, 2);
}

std::int32_t GetQtyForAmount(double price, std::int32_t amount, EventLog& eventLog) {
    // Keeps the division below away from a zero price; 50 is also the answer when the conversion
    // to a whole number fails.
    if (price <= 0) return 50;
    try {
        return basic::toInt32(static_cast<double>(amount) / price);
    } catch (const BasicError& e) {
        eventLog.LogEvent(e.description() + QStringLiteral(", ErrNo: ") + QString::number(e.number()), 0);
        return 50;
    }
}

// Reads the address once, character by character. For key "b" in "?a=1&b=2", "a" does not match,
// "&" starts a new key, "b" matches at "=", and "2" is collected. Keys are compared with case, and
// the value is returned without decoding.
QString URLStringToPostValue(const QString& address, const QString& key) {
    QString keyText, value;
    bool collectingKey = false;
    bool matched = false;
    for (QChar c : address) {
        if (c == u'?') {
            keyText.clear();
            value.clear();
            collectingKey = true;
        } else if (c == u'=') {
            value.clear();
            collectingKey = false;
            if (keyText == key) matched = true;
        } else if (c == u'&') {
            // The first match wins: the "&" after its value ends the scan, so a later pair with
            // the same key is not read.
            if (matched) break;
            keyText.clear();
            value.clear();
            collectingKey = true;
        } else if (matched) {
            value += c;
        } else if (collectingKey) {
            keyText += c;
        }
    }
    return matched ? value : QString();
}

void SaveGridAsText(const QString& filePath, const QAbstractItemModel& grid) {
    QString text;
    const int columns = grid.columnCount();
    // Row 0 is left out. A grid with fewer than two columns still gives a line for each row, with
    // empty text for what it lacks.
    for (int row = 1; row < grid.rowCount(); ++row) {
        const QString c0 = columns > 0 ? grid.data(grid.index(row, 0)).toString() : QString();
        const QString c1 = columns > 1 ? grid.data(grid.index(row, 1)).toString() : QString();
        text += c0 + QStringLiteral(" | ") + c1 + QStringLiteral("\r\n");
    }
    if (!fileio::writeAtomically(filePath, text.toUtf8())) throw BasicError::pathFileAccess();
}

void WaitMs(std::int32_t ms, const Clock& clock, EventPump& pump) { WaitMs(ms, clock, pump, {}); }

void WaitMs(std::int32_t ms, const Clock& clock, EventPump& pump, const std::function<bool()>& done) {
    // Measured on the monotonic clock, so a change of the system time neither shortens nor
    // lengthens the wait.
    const auto deadline = clock.monotonic() + std::chrono::milliseconds(ms);
    // The events are pumped at least once, even for 0 ms. The deadline is tested before done, and
    // an empty done is skipped, because calling an empty std::function throws.
    do {
        pump.pump(5);
    } while (clock.monotonic() <= deadline && !(done && done()));
}

// The answer is only whether the trimmed path names an existing file; the flag has no effect.
bool RegisterComponent(const QString& path, bool /*silent*/) { return fileio::fileExists(path.trimmed()); }

bool UnregisterComponent(const QString& path, bool /*silent*/) { return fileio::fileExists(path.trimmed()); }

}  // namespace zentor::MdlCommFunction
