/*
 * Keeps one day's paper fills in a text file and reads them back at the next start. TakeDay loads
 * the file into day_ and lines_, Record adds a fill to those lines and rewrites the whole file
 * from them, and Forget clears both memory and file. TakeDay has to run before the first Record,
 * because a Record without it replaces whatever the file held. LineOf and FillOf are the two
 * directions of the line format, so a field added to one must be added to the other.
 */
#include "orders/PaperDay.h"

#include "platform/FileIo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <cmath>
#include <limits>

namespace zentor {

namespace {

const QString kPaperDayFormat = QStringLiteral("yyyy-MM-dd");

// A price as text that reads back to the same double: the booked P/L folded again is the paisa it was.
QString exactText(double value) { return QString::number(value, 'g', QLocale::FloatingPointShortest); }

// Expects the quoted text that exactText writes. A bare JSON number gives an empty string here and
// is refused, as are "inf" and "nan".
std::optional<double> exactNumber(const QJsonValue& v) {
    bool ok = false;
    const double value = v.toString().toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<std::int32_t> wholeNumber(const QJsonValue& v) {
    if (!v.isDouble()) return std::nullopt;
    const double value = v.toDouble();
    // The range is checked before the cast, since casting a double that does not fit is undefined.
    // 50.0 passes; 12.5 does not.
    if (value != std::floor(value) || value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// A name beside the file for one whose day cannot be read: the trader can still look at it, and the
// fills of this run are written to a file of their own.
QString asideName(const QString& path) {
    const QFileInfo info(path);
    // For "day.txt" this tries "day.unread.txt", then "day.unread-2.txt", and so on until a name
    // is free, so a file set aside earlier is not overwritten.
    for (int n = 1;; ++n) {
        const QString name = info.completeBaseName() + QStringLiteral(".unread") +
                             (n > 1 ? QLatin1Char('-') + QString::number(n) : QString()) +
                             QStringLiteral(".txt");
        const QString candidate = info.dir().filePath(name);
        if (!QFileInfo::exists(candidate)) return candidate;
    }
}

}  // namespace

PaperDay::PaperDay(QString path) : path_(std::move(path)) {}

QString PaperDay::LineOf(const PaperFill& fill) {
    QJsonObject o;
    o.insert(QStringLiteral("time"), fill.OrderDate);
    o.insert(QStringLiteral("stamp"), exactText(fill.OrderStamp));
    o.insert(QStringLiteral("exchange"), fill.Contract.Exchange);
    o.insert(QStringLiteral("token"), fill.Contract.Token);
    o.insert(QStringLiteral("symbol"), fill.Contract.TradingSymbol);
    o.insert(QStringLiteral("side"), fill.BuySell);
    o.insert(QStringLiteral("qty"), fill.Quantity);
    o.insert(QStringLiteral("price"), exactText(fill.Price));
    o.insert(QStringLiteral("product"), fill.ProductType);
    o.insert(QStringLiteral("kind"), fill.InitiationType);
    o.insert(QStringLiteral("by"), fill.InitiatedBy);
    o.insert(QStringLiteral("points"), exactText(fill.Points));
    if (fill.Carried) o.insert(QStringLiteral("carried"), true);
    // Compact JSON escapes line breaks inside strings, so a fill takes exactly one line and
    // TakeDay can split the file at line feeds.
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

std::optional<PaperFill> PaperDay::FillOf(const QString& line) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonObject o = document.object();
    PaperFill fill;
    fill.Contract.Exchange = o.value(QStringLiteral("exchange")).toString();
    fill.Contract.TradingSymbol = o.value(QStringLiteral("symbol")).toString();
    const auto token = wholeNumber(o.value(QStringLiteral("token")));
    const auto quantity = wholeNumber(o.value(QStringLiteral("qty")));
    const auto price = exactNumber(o.value(QStringLiteral("price")));
    const auto kind = wholeNumber(o.value(QStringLiteral("kind")));
    const auto by = wholeNumber(o.value(QStringLiteral("by")));
    const auto points = exactNumber(o.value(QStringLiteral("points")));
    const auto stamp = exactNumber(o.value(QStringLiteral("stamp")));
    fill.BuySell = o.value(QStringLiteral("side")).toString();
    // Nothing is repaired or defaulted here: one missing or impossible value refuses the whole
    // line, because a fill folded in with a wrong quantity or price would shift the position. A
    // missing time, product or carried flag is let through.
    if (!fill.Contract.Known() || !token || !quantity || *quantity < 1 || !price || !(*price > 0) || !kind ||
        !by || !points || !stamp)
        return std::nullopt;
    if (fill.BuySell != QLatin1String("BUY") && fill.BuySell != QLatin1String("SELL")) return std::nullopt;
    fill.Contract.Token = *token;
    fill.Quantity = *quantity;
    fill.Price = *price;
    fill.ProductType = o.value(QStringLiteral("product")).toString();
    fill.InitiationType = *kind;
    fill.InitiatedBy = *by;
    fill.Points = *points;
    fill.OrderDate = o.value(QStringLiteral("time")).toString();
    fill.OrderStamp = *stamp;
    fill.Carried = o.value(QStringLiteral("carried")).toBool(false);
    return fill;
}

PaperDay::Taken PaperDay::TakeDay(const QDate& day) {
    Taken taken;
    // Cleared first, so that every early return leaves no day set and the next Record starts a new
    // file.
    day_ = QDate();
    lines_.clear();
    if (!QFileInfo::exists(path_)) return taken;
    QFile file(path_);
    QStringList lines;
    QDate fileDay;
    if (file.open(QIODevice::ReadOnly)) {
        lines = QString::fromUtf8(file.readAll()).split(u'\n');
        file.close();
        // A file saved with Windows line ends reads the same, and is written back with plain line
        // feeds.
        for (QString& line : lines)
            if (line.endsWith(u'\r')) line.chop(1);
        if (!lines.isEmpty()) fileDay = QDate::fromString(lines.first().trimmed(), kPaperDayFormat);
    }
    // Also reached when the file is empty or could not be opened, as fileDay is then still null.
    if (!fileDay.isValid()) {
        taken.unreadable = true;
        taken.damaged << QStringLiteral("its first line names no day");
        const QString aside = asideName(path_);
        if (QFile::rename(path_, aside)) {
            taken.keptAside = aside;
        } else {
            // From here on write() refuses, so Record returns false and the file stays as it is.
            blocked_ = true;
        }
        return taken;
    }
    // The file is left in place; the first Record replaces it.
    if (fileDay != day) {
        taken.otherDay = true;
        return taken;
    }
    day_ = day;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].trimmed().isEmpty()) continue;
        // Kept before it is parsed, so a damaged line is written back too.
        lines_ << lines[i];
        if (const std::optional<PaperFill> fill = FillOf(lines[i])) {
            taken.fills.push_back(*fill);
        } else {
            // Index 0 is the day line, so i + 1 is the line number an editor shows.
            taken.damaged << QStringLiteral("line ") + QString::number(i + 1) + QStringLiteral(": ") +
                                 lines[i];
        }
    }
    return taken;
}

bool PaperDay::Record(const QDate& day, const PaperFill& fill, const std::vector<PaperFill>& carried) {
    // After TakeDay took in the same day this is skipped and carried is ignored. In a run left
    // going over midnight, the first fill of the new day drops the old lines and writes the held
    // positions before itself.
    if (day_ != day) {
        day_ = day;
        lines_.clear();
        for (PaperFill held : carried) {
            held.Carried = true;
            lines_ << LineOf(held);
        }
    }
    // The line stays in memory even when the write fails, so the next write that succeeds includes
    // it.
    lines_ << LineOf(fill);
    return write();
}

void PaperDay::Forget() {
    day_ = QDate();
    lines_.clear();
    writeFailed_ = false;
    // A file that could not be moved aside is not deleted either, and later writes stay refused.
    if (!blocked_) QFile::remove(path_);
}

bool PaperDay::write() {
    if (blocked_) {
        writeFailed_ = true;
        return false;
    }
    QString text = day_.toString(kPaperDayFormat) + u'\n';
    for (const QString& line : lines_) text += line + u'\n';
    writeFailed_ = !fileio::writeAtomically(path_, text.toUtf8());
    return !writeFailed_;
}

}  // namespace zentor
