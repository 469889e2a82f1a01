#pragma once

// What the broker still held from this system when the trader quit (the Quit question's lines),
// kept in a file of the day: a run started again that is not connected to the broker cannot read
// the broker's book, and still tells the trader what may be open there, at the start and at the
// square-off.

#include <QDate>
#include <QString>
#include <QStringList>

namespace zentor {

// Writes the lines under the day; no lines removes the file.
void RememberHeldAtQuit(const QString& path, const QDate& day, const QStringList& lines);
// The lines written on `day`; empty when there is no file, it is of another day or cannot be read.
QStringList HeldAtLastQuit(const QString& path, const QDate& day);

}  // namespace zentor
