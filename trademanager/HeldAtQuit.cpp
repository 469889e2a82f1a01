/*
 * Stores the lines of a quit in a text file below its day, and gives them back at a later start
 * according to their age. Lines of the same day return unchanged; those of an earlier day lose the
 * intraday products, and the rest are reworded, since the order states they name are over. A
 * line's kind is known only by its opening words, so the code that builds, rewords and tests lines
 * shares the constants below.
 */
#include "trademanager/HeldAtQuit.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

namespace zentor {

namespace {
const QString kDayFormat = QStringLiteral("yyyy-MM-dd");
// Changing these words would leave lines already carried in a kept file unrecognised, and they
// would be marked a second time.
const QString kCarriedFrom = QStringLiteral("Carried from the quit of ");
const QString kOrderWorking = QStringLiteral("Order working: ");
const QString kOnItsWay = QStringLiteral("Order on its way to the broker, its answer awaited: ");

// The product a line names at its end, empty when it names none (a file of an older program).
QString productOfLine(const QString& line) {
    // Only capitals in brackets at the very end count: "BUY NIFTY26DECFUT 50 (NRML)" gives NRML,
    // while an ending "(state unknown)" gives no product.
    static const QRegularExpression product(QStringLiteral(" \\(([A-Z]+)\\)$"));
    const QRegularExpressionMatch m = product.match(line);
    return m.hasMatch() ? m.captured(1) : QString();
}

// The broker squares off an intraday product's positions before the close of their day.
bool intradayProduct(const QString& product) {
    return product == QLatin1String("MIS") || product == QLatin1String("BO") || product == QLatin1String("CO");
}

// A line of a quit of `quitDay` read on a later day: what it can still mean there.
QString carriedLine(const QString& line, const QDate& quitDay) {
    // A line carried once keeps the day of its first quit, however many later quits write it
    // again.
    if (IsCarriedFromEarlierDay(line)) return line;
    QString carried = line;
    if (carried.startsWith(kOrderWorking))
        carried = QStringLiteral("Order working at that quit (it ended at the day's close; what it filled is "
                                 "carried): ") +
                  carried.mid(kOrderWorking.size());
    else if (carried.startsWith(kOnItsWay))
        carried = QStringLiteral("Order on its way to the broker at that quit (its fate was unknown; it ended at the "
                                 "day's close, and what it filled is carried): ") +
                  carried.mid(kOnItsWay.size());
    return kCarriedFrom + quitDay.toString(kDayFormat) + QStringLiteral(": ") + carried;
}
}  // namespace

void RememberHeldAtQuit(const QString& path, const QDate& day, const QStringList& lines) {
    if (lines.isEmpty()) {
        // Otherwise the lines of an earlier quit would be told again although nothing is held now.
        QFile::remove(path);
        return;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) return;
    QString text = day.toString(kDayFormat) + u'\n';
    // A line break inside a line would be read back as two lines, the first without its product.
    for (const QString& line : lines) text += QString(line).replace(u'\n', u' ') + u'\n';
    file.write(text.toUtf8());
    file.commit();
}

QStringList HeldAtLastQuit(const QString& path, const QDate& day) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    if (lines.isEmpty()) return {};
    const QDate quitDay = QDate::fromString(lines.first().trimmed(), kDayFormat);
    if (!quitDay.isValid() || quitDay > day) return {};
    lines.removeFirst();
    if (quitDay == day) return lines;
    QStringList carried;
    // A line that names no product is kept, as its position may still be open: "(MIS)" is dropped,
    // "(NRML)" and no name at all are carried.
    for (const QString& line : lines)
        if (!intradayProduct(productOfLine(line))) carried << carriedLine(line, quitDay);
    return carried;
}

bool IsCarriedFromEarlierDay(const QString& line) { return line.startsWith(kCarriedFrom); }

QString OnItsWayLine(const QString& order) { return kOnItsWay + order; }

bool IsOfUnknownFate(const QString& line) {
    // Both tests look at the start of the line, so a carried line, which opens with its own mark,
    // is not of unknown fate here.
    return line.startsWith(kOnItsWay) || (line.startsWith(kOrderWorking) && line.contains(QLatin1String("(state unknown)")));
}

}  // namespace zentor
