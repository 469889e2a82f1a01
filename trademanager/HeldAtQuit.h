#pragma once

// What the broker still held from this system when the trader quit (the Quit question's lines),
// kept in a file with the day of the quit: a run started again that is not connected to the broker
// cannot read the broker's book, and still tells the trader what may be open there, at the start
// and at the square-off. Each line ends with the product it was sent in ("(NRML)"), for what a quit of
// an earlier day still holds is only what the broker carries overnight.

#include <QDate>
#include <QString>
#include <QStringList>

namespace zentor {

// Writes the lines under the day; no lines removes the file.
void RememberHeldAtQuit(const QString& path, const QDate& day, const QStringList& lines);

// The lines of the last quit as they stand on `day`: a quit of that day, every line; a quit of an
// earlier day, only what the broker carries overnight (a position or an order's fills in NRML or
// CNC, or in a product the line does not name), each marked as carried (`IsCarriedFromEarlierDay`):
// an intraday (MIS, BO, CO) position of a past day was squared off by the broker and an order of a
// past day ended at its close. Empty when there is no file, it cannot be read or its day is later.
QStringList HeldAtLastQuit(const QString& path, const QDate& day);

// The line of an order whose placement is on its way to the broker, its answer awaited, from the
// order's words ("BUY NIFTY26DECFUT 50 (NRML)").
QString OnItsWayLine(const QString& order);

// A line of an order whose fate at the broker this system did not know at the quit: on its way there,
// or of a state unknown.
bool IsOfUnknownFate(const QString& line);

// A line a quit of an earlier day left: the day's order book cannot show a position carried
// overnight, so only the broker's positions can settle it.
bool IsCarriedFromEarlierDay(const QString& line);

}  // namespace zentor
