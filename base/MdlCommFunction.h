#pragma once

// Small stateless helpers called across the whole program: texts, hexadecimal, tick rounding,
// quantities, query strings and the message-pumping wait.

#include "platform/DateTime.h"

#include <QString>
#include <cstdint>
#include <functional>

class QAbstractItemModel;

namespace zentor {
class Clock;
class ClsErrorLogs;
class EventLog;
class EventPump;
}  // namespace zentor

namespace zentor::MdlCommFunction {

// "25JAN2024" -> 25 January 2024: day (2 characters), month abbreviation (3), year (4). Any
// failure gives the zero date.
dt::OleDate ParseDdMmmYyyy(const QString& text);

QString RemoveAmpersand(const QString& text);
QString RemoveDashes(const QString& text);
// The letters A to Z of the upper-cased text, in order ("Bank Nifty 50" -> "BANKNIFTY").
QString GetCapitalLetters(const QString& text);
// Line `lineNumber` (from 0) of the trimmed text split at CR LF; empty when there is none.
QString GetTextLine(const QString& text, int lineNumber);
// "ABCDEFGHIJKLMN", 6 -> "ABCDEF-GHIJKL-MN"; n of 0 (or below) gives an empty text.
QString FormatInGroups(const QString& text, std::int32_t groupLength);
// Each character's one-byte code as two upper-case hexadecimal digits ("AB" -> "4142").
QString TextToHex(const QString& text);
// Two digits at a time back to characters; an odd last digit is read alone. A pair that is not
// hexadecimal throws BasicError 13 (type mismatch).
QString HexToText(const QString& text);

double AbsValue(double value);
double NegAbsValue(double value);

// Rounds a price to the tick of its class (1: 0.05, 2: 0.1, 3: 0.5, 4: 1, 5: 10, 6: 20, 7: 50,
// 8: 100, 9: 200), direction 1 down and 2 up (up always adds one tick to the floor). Fractional
// classes work on the absolute price. Any other direction gives 0; a class outside 1 to 9 throws
// BasicError 11 (a zero tick).
double RoundToTickSize(double price, std::int32_t tickClass, std::int32_t direction);

// The quantity that `amount` buys at `price`, rounded half to even; 50 for a price of 0 or below,
// and 50 with an event-log line when the quotient does not fit in 32 bits.
std::int32_t GetQtyForAmount(double price, std::int32_t amount, EventLog& eventLog);

// The value of `key` in the query part of an address (keys are recognised only after "?" or "&").
QString URLStringToPostValue(const QString& address, const QString& key);

// Writes columns 0 and 1 of every row but the heading (row 0) as "<c0> | <c1>" CR LF, replacing
// the file. Throws BasicError 75 when the file cannot be written.
void SaveGridAsText(const QString& filePath, const QAbstractItemModel& grid);

// Waits while keeping the user interface alive: passes of a 5 ms sleep and the pending events,
// until the monotonic clock has gone past start + ms; at least one pass.
void WaitMs(std::int32_t ms, const Clock& clock, EventPump& pump);
// The same wait, ended early once `done` answers true (asked after each turn of the pump).
void WaitMs(std::int32_t ms, const Clock& clock, EventPump& pump, const std::function<bool()>& done);

// The component files of the program need no registration on this platform: these report whether
// the file exists (as the design's callers expect) and start nothing.
bool RegisterComponent(const QString& path, bool silent);
bool UnregisterComponent(const QString& path, bool silent);

}  // namespace zentor::MdlCommFunction
