/*
 * Supplies a strategy grid with its column tables, widths and rows through free functions that
 * keep no state between calls. LoadDay reads the table through the caller's database, picks out
 * one day with dayOf and turns fields into cells with plainText. Headers, alignments, widths and
 * row cells are matched by position, so a column moved in one must move in the others and in the
 * SELECT list.
 */
#include "monitors/panes/MarketStrategyTracker.h"

#include "monitors/panes/GridAlign.h"
#include "platform/Basic.h"
#include "platform/db/Database.h"
#include "settings_store/MdlINIReader.h"

#include <QDate>
#include <QSqlQuery>
#include <QVariant>

namespace zentor::MarketStrategyTracker {

namespace {

// EntryDate as a day: the program's "dd/MM/yyyy" (a time after it is ignored) or ISO "yyyy-MM-dd".
std::optional<dt::OleDate> dayOf(const QVariant& value) {
    const QString text = value.toString().trimmed();
    if (const std::optional<dt::OleDate> d = dt::parseDateTime(text)) return dt::datePart(*d);
    // Cutting to ten characters lets an ISO value with a time, such as "2024-03-05 09:15:00",
    // still give its day.
    const QDate iso = QDate::fromString(text.left(10), Qt::ISODate);
    if (iso.isValid()) return dt::fromQDate(iso);
    return std::nullopt;
}

// A field's plain text: numbers in their shortest form.
QString plainText(const QVariant& value) {
    if (value.typeId() == QMetaType::Double) return basic::numberToText(value.toDouble());
    return value.toString();
}

}  // namespace

QStringList HeaderTexts() {
    return {QStringLiteral("No"),       QStringLiteral("Scrip Name"), QStringLiteral("Action"),
            QStringLiteral("Price"),    QStringLiteral("StopLoss"),   QStringLiteral("Target1"),
            QStringLiteral("Target2"),  QStringLiteral("Target3"),    QStringLiteral("Time"),
            QStringLiteral("P/L"),      QStringLiteral("Comments"),   QStringLiteral("ScripCode")};
}

std::vector<int> ColumnAlignments() {
    return {kAlignLeft,  kAlignLeft,  kAlignCentre, kAlignRight,  kAlignRight, kAlignRight,
            kAlignRight, kAlignRight, kAlignCentre, kAlignCentre, kAlignLeft,  kAlignRight};
}

std::vector<int> LayoutWidths(int windowWidthTwips) {
    const int a = static_cast<int>(basic::roundHalfEven(windowWidthTwips / 10.0));
    // The last width is 0, which hides the ScripCode cell while its text stays in the row. A
    // window of 12000 twips gives a = 1200 and widths 500, 1400, 800, five of 1000, 1200, 800,
    // 2200 and 0.
    return {a - 700, a + 200, a - 400, a - 200, a - 200, a - 200, a - 200, a - 200, a, a - 400, a + 1000, 0};
}

std::optional<std::vector<int>> ResizeWidths(int windowWidthTwips) {
    const int w = static_cast<int>(basic::roundHalfEven(windowWidthTwips / 11.0));
    // The test is on the rounded value: 11005 twips gives 1000 and no widths, 11006 gives 1001 and
    // a new set.
    if (w <= 1000) return std::nullopt;
    return std::vector<int>{w - 700, w + 200, w - 400, w - 200, w - 200, w - 200,
                            w - 200, w - 200, w,       w - 400, w + 2100};
}

LoadResult LoadDay(db::Database& database, dt::OleDate serverDay) {
    LoadResult result;
    QSqlQuery q = database.run(QStringLiteral(
        "SELECT ScripName, Action, Price, StopLoss, Target1, Target2, Target3, EntryTime, PL, Comments, "
        "ScripCode, EntryDate FROM MarketStrategy ORDER BY EntryTime"));
    if (!q.isActive()) {
        result.errorText = database.lastError();
        result.errorNumber = 3078;  // the table or a column is missing
        return result;
    }
    const dt::OleDate day = dt::datePart(serverDay);
    while (q.next()) {
        const std::optional<dt::OleDate> entryDay = dayOf(q.value(11));
        // The day is compared here and not in the SQL because EntryDate may be text in either of
        // two formats. An entry whose date cannot be read is skipped without an error.
        if (!entryDay || *entryDay != day) continue;
        // "No" counts the rows kept so far, so skipped entries leave no gaps in the numbering.
        QStringList row{QString::number(result.rows.size() + 1)};
        for (int i = 0; i < 11; ++i) {
            const QVariant value = q.value(i);
            if (value.isNull()) {
                result.errorText = QStringLiteral("Invalid use of Null");
                result.errorNumber = 94;
                // The half-built row is dropped, because a row joins the result after its eleven
                // fields have passed.
                return result;
            }
            row << plainText(value);
        }
        result.rows.push_back(std::move(row));
    }
    return result;
}

QStringList StrategySettings(const QString& iniPath, const QString& strategyName) {
    QStringList texts;
    for (const char* key : {"StrategyRatio", "EntryRatio", "StopRatio", "Tgt1", "Tgt2", "Tgt3"})
        texts << MdlINIReader::ReadIniString(strategyName, QString::fromLatin1(key), iniPath, QStringLiteral("0"));
    return texts;
}

int RowForKey(int keyCode, int currentRow, int rowCount) {
    switch (keyCode) {
        case 38:
            return currentRow > 0 ? currentRow - 1 : 0;
        case 40:
            // Down on the last row wraps to the first: with 5 rows, row 4 leads to 0. An empty
            // grid also gives 0.
            return currentRow < rowCount - 1 ? currentRow + 1 : 0;
        case 13:
            return currentRow;
        default:
            return 0;
    }
}

}  // namespace zentor::MarketStrategyTracker
