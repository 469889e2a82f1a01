#pragma once

// The span margin table: what one lot of each stock future costs in exchange margin. The rows live
// in the master database table SPAN_MARGIN; the window lists them, finds them by the start of the
// scrip name or by ranges of total margin per lot and lot quantity, and replaces the whole table
// with the vendor's "/api/spanMargin.asp" answer when the trader asks.
//
// The answer is records separated by "|" (the text after the last "|" is never read), each of
// exactly 12 fields separated by "," and trimmed; a record counts only when the number read from
// its lot field (field 1) is above 0. The whole answer is read and checked before the table is
// touched: an answer without one acceptable record (an empty answer, an HTML error page) is a
// failed update and the old rows stay; otherwise the new rows replace the old ones in one
// transaction, and the trader is told how many rows were stored.

#include "monitors/panes/GridAlign.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace zentor {

class BlockingFetch;
namespace db {
class Database;
}

// One row of SPAN_MARGIN.
struct SpanMarginRecord {
    QString Symbol;
    double Margin_Lot = 0;
    double SP_Margin_Prc = 0;
    double EXP_Margin_Prc = 0;
    double TOT_Margin_Prc = 0;
    double SP_Margin_PerShare = 0;
    double EXP_Margin_PerShare = 0;
    double TOT_Margin_PerShare = 0;
    double SP_Margin_PerLot = 0;
    double EXP_Margin_PerLot = 0;
    double TOT_Margin_PerLot = 0;
};

namespace SpanMargin {

inline constexpr int kColumns = 9;
inline constexpr int kHeaderHeight = 500;  // twips

// The answer's acceptable records, in the answer's order. A record with a field that is no
// readable number beyond the range of a double is skipped like any other bad record.
std::vector<SpanMarginRecord> ParseAnswer(const QString& answer);

// The grid's header texts (two-line headers hold a line feed), column widths in twips for a
// window `windowWidthTwips` wide, and cell alignments (the grid's alignment settings).
QStringList HeaderTexts();
std::vector<int> ColumnWidths(int windowWidthTwips);
std::vector<int> ColumnAlignments();

// "########0.00": two decimals, halves to the even hundredth, no grouping.
QString TwoDecimals(double value);

// The nine cells of grid row `rowNumber` (1..n). The Price cell stays empty when the total
// margin per cent is 0 (no price can be worked out from it).
QStringList RowCells(const SpanMarginRecord& record, int rowNumber);

// The find box and the range boxes take only these characters.
bool IsRangeBoxKey(QChar typed);

// The number a range box or an answer field holds: the leading number of the trimmed text, 0 when
// there is none.
double ReadNumber(const QString& text);

// The table's rows. Each read returns nothing when the database refuses the query.
class Table {
public:
    explicit Table(db::Database& database) : db_(database) {}

    // Every row, ordered by symbol.
    std::optional<std::vector<SpanMarginRecord>> All();
    // The rows whose Symbol begins with the text (letter case aside), ordered by symbol. The
    // text is matched literally: quotes, "%" and "_" in it are ordinary characters.
    std::optional<std::vector<SpanMarginRecord>> Find(const QString& startOfName);
    // The rows within both inclusive ranges, ordered by total margin per lot.
    std::optional<std::vector<SpanMarginRecord>> InRange(double lowSpan, double highSpan, double lowLot,
                                                         double highLot);
    // Replaces every row with the records in one transaction; the number of rows stored, or
    // nothing when the database refused (then the table is as it was).
    std::optional<int> Replace(const std::vector<SpanMarginRecord>& records);

private:
    std::optional<std::vector<SpanMarginRecord>> select(const QString& sql, const QVariantList& params);
    db::Database& db_;
};

// The outcome of one update, as the trader is told it.
struct UpdateOutcome {
    bool updated = false;
    int stored = 0;
    QString message;  // the information box's text
};

inline const QString kUpdateTitle = QStringLiteral("Span Margin!");
inline const QString kFetchCaption = QStringLiteral("span margin...");
inline const QString kAnswerPath = QStringLiteral("/api/spanMargin.asp");

// FrmSpanMargin.GetSpanMargin without its window: fetches the answer from the server (through the
// download manager's blocking fetch), checks it, and replaces the table.
UpdateOutcome GetSpanMargin(BlockingFetch& fetch, const QString& serverBaseUrl, Table& table);

}  // namespace SpanMargin

}  // namespace zentor
