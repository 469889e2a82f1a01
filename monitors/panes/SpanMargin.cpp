/*
 * Turns a server's text answer into margin records, stores them in a database table and reads them
 * back for a grid. An update runs from GetSpanMargin through the blocking fetch and ParseAnswer to
 * Table::Replace, and stops before the table is touched if no record was accepted. The three reads
 * share select, which maps columns to record members by position. Table holds a reference to the
 * database, so the database must outlive it.
 */
#include "monitors/panes/SpanMargin.h"

#include "base/BlockingFetch.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "platform/db/Database.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace zentor::SpanMargin {

namespace {

// The number of fields in a record of the answer, not of table columns: the table has eleven, and
// two of the fields are not read.
constexpr int kFields = 12;

// This order is shared by the member list in select and the values bound in Replace. Changing it
// here alone would put numbers into the wrong members without any error.
const QString kColumnList = QStringLiteral(
    "Symbol, Margin_Lot, SP_Margin_Prc, EXP_Margin_Prc, TOT_Margin_Prc, SP_Margin_PerShare, "
    "EXP_Margin_PerShare, TOT_Margin_PerShare, SP_Margin_PerLot, EXP_Margin_PerLot, TOT_Margin_PerLot");

// Uses the checked reader, whose BasicError ParseAnswer catches to drop the record. ReadNumber
// uses the unchecked one.
double field(const QStringList& fields, int i) { return basic::checkedLeadingNumber(fields[i].trimmed()); }

// "%", "_" and the escape character itself stand for themselves in a LIKE pattern.
QString likeLiteral(const QString& text) {
    // For example, "M_M" becomes "M\_M", so the underscore no longer matches an arbitrary
    // character. The backslash must agree with the ESCAPE clause in Find.
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_') out += u'\\';
        out += c;
    }
    return out;
}

}  // namespace

std::vector<SpanMarginRecord> ParseAnswer(const QString& answer) {
    std::vector<SpanMarginRecord> records;
    // A server error page is markup, never a table of margins.
    if (answer.trimmed().startsWith(u'<')) return records;
    const QStringList parts = answer.split(u'|');
    // The bound leaves out the last part, so an answer without any "|" gives no records. "A|B|"
    // splits into three parts, of which the first two are read.
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const QStringList fields = parts[i].split(u',');
        if (fields.size() != kFields) continue;
        // The try block sits inside the loop so that one bad number costs one record and not the
        // whole answer. The push comes last, so a half-filled record is never kept.
        try {
            SpanMarginRecord r;
            r.Margin_Lot = field(fields, 1);
            // Written as a negated comparison so that a NaN lot is refused too, as it would pass a
            // test for "<= 0".
            if (!(r.Margin_Lot > 0)) continue;
            r.Symbol = fields[0].trimmed();
            r.SP_Margin_Prc = field(fields, 2);
            // The fields do not come in the table's column order: the per-share figure in field 3
            // stands between two percentages.
            r.EXP_Margin_PerShare = field(fields, 3);
            r.EXP_Margin_Prc = field(fields, 4);
            r.TOT_Margin_Prc = field(fields, 5);
            r.SP_Margin_PerShare = field(fields, 6);
            // Summed from the two per-share parts instead of being read. Field 7, like field 11,
            // counts towards the twelve but is ignored.
            r.TOT_Margin_PerShare = r.SP_Margin_PerShare + r.EXP_Margin_PerShare;
            r.SP_Margin_PerLot = field(fields, 8);
            r.EXP_Margin_PerLot = field(fields, 9);
            r.TOT_Margin_PerLot = field(fields, 10);
            records.push_back(std::move(r));
        } catch (const BasicError&) {
            // A number beyond a double's range: the record is not stored.
        }
    }
    return records;
}

QStringList HeaderTexts() {
    return {QStringLiteral("No."),
            QStringLiteral("Symbol"),
            QStringLiteral("Price\n(Rs.)"),
            QStringLiteral("Lot Qty"),
            QStringLiteral("Total Margin\n(%)"),
            QStringLiteral("Total Margin\n(Rs.)"),
            QStringLiteral("Span Margin\n(Rs.)"),
            QStringLiteral("Exp Margin\n(Rs.)"),
            QStringLiteral("Total Margin\n(Rs.)")};
}

std::vector<int> ColumnWidths(int windowWidthTwips) {
    // The number column stays at 600 and the other eight share the rest. A window of 9000 twips
    // gives w = 1000 and widths 600, 1500, three of 800 and four of 1000, 8500 in total.
    const int w = static_cast<int>(basic::roundHalfEven(windowWidthTwips / 9.0));
    return {600, w + 500, w - 200, w - 200, w - 200, w, w, w, w};
}

std::vector<int> ColumnAlignments() {
    return {kAlignCentre, kAlignLeft,  kAlignRight, kAlignRight, kAlignRight,
            kAlignRight,  kAlignRight, kAlignRight, kAlignRight};
}

QString TwoDecimals(double value) {
    // Rounding comes before formatting so that halves go to the even hundredth: 0.125 gives "0.12"
    // and 0.375 gives "0.38".
    const double rounded = basic::roundHalfEven(value, 2);
    // No "-0.00" for a value that rounds to nothing.
    return QString::number(rounded == 0 ? 0.0 : rounded, 'f', 2);
}

QStringList RowCells(const SpanMarginRecord& r, int rowNumber) {
    // Works the price back from the margin: 150 a share at 12.5 per cent gives 150 * 100 / 12.5 =
    // "1200.00". The test for 0 guards the division.
    const QString price =
        r.TOT_Margin_Prc != 0 ? TwoDecimals(r.TOT_Margin_PerShare * 100 / r.TOT_Margin_Prc) : QString();
    return {QString::number(rowNumber),
            r.Symbol,
            price,
            basic::numberToText(r.Margin_Lot),
            TwoDecimals(r.TOT_Margin_Prc) + u'%',
            TwoDecimals(r.TOT_Margin_PerShare),
            TwoDecimals(r.SP_Margin_PerLot),
            TwoDecimals(r.EXP_Margin_PerLot),
            TwoDecimals(r.TOT_Margin_PerLot)};
}

// Backspace is let through so that typed text can be corrected. A minus sign or a decimal point is
// refused.
bool IsRangeBoxKey(QChar typed) { return (typed >= u'0' && typed <= u'9') || typed == u'\b'; }

double ReadNumber(const QString& text) { return basic::leadingNumber(text.trimmed()); }

// The SQL must select kColumnList, as the columns are read by position. An empty vector means that
// no row matched, while nullopt means that the query failed, so callers must keep the two apart.
std::optional<std::vector<SpanMarginRecord>> Table::select(const QString& sql, const QVariantList& params) {
    QSqlQuery q = db_.run(sql, params);
    if (!q.isActive()) return std::nullopt;
    std::vector<SpanMarginRecord> rows;
    while (q.next()) {
        SpanMarginRecord r;
        r.Symbol = q.value(0).toString();
        double* numbers[] = {&r.Margin_Lot,          &r.SP_Margin_Prc,       &r.EXP_Margin_Prc,
                             &r.TOT_Margin_Prc,      &r.SP_Margin_PerShare,  &r.EXP_Margin_PerShare,
                             &r.TOT_Margin_PerShare, &r.SP_Margin_PerLot,    &r.EXP_Margin_PerLot,
                             &r.TOT_Margin_PerLot};
        // Column 0 is the symbol, hence the shift by one. A NULL number reads as 0.
        for (int i = 0; i < 10; ++i) *numbers[i] = q.value(i + 1).toDouble();
        rows.push_back(std::move(r));
    }
    return rows;
}

std::optional<std::vector<SpanMarginRecord>> Table::All() {
    return select(QStringLiteral("SELECT ") + kColumnList + QStringLiteral(" FROM SPAN_MARGIN ORDER BY Symbol"),
                  {});
}

std::optional<std::vector<SpanMarginRecord>> Table::Find(const QString& startOfName) {
    // An empty text leaves the bare pattern "%", which matches any symbol that is not NULL.
    return select(QStringLiteral("SELECT ") + kColumnList +
                      QStringLiteral(" FROM SPAN_MARGIN WHERE Symbol LIKE ? ESCAPE '\\' ORDER BY Symbol"),
                  {QString(likeLiteral(startOfName) + u'%')});
}

std::optional<std::vector<SpanMarginRecord>> Table::InRange(double lowSpan, double highSpan, double lowLot,
                                                            double highLot) {
    // The parameters are bound in the order of the question marks. The span limits apply to the
    // total margin per lot, and a low limit above its high limit finds nothing.
    return select(QStringLiteral("SELECT ") + kColumnList +
                      QStringLiteral(" FROM SPAN_MARGIN WHERE (TOT_Margin_PerLot >= ?) AND (TOT_Margin_PerLot <= ?) "
                                     "AND (Margin_Lot >= ?) AND (Margin_Lot <= ?) ORDER BY TOT_Margin_PerLot"),
                  {lowSpan, highSpan, lowLot, highLot});
}

// An empty list would clear the table and return 0, so GetSpanMargin checks for records before it
// calls this.
std::optional<int> Table::Replace(const std::vector<SpanMarginRecord>& records) {
    // The delete and the inserts belong to one transaction. Each early return below leaves before
    // the commit, so the old rows survive a failure halfway through.
    db::Transaction transaction(db_);
    if (!transaction.started()) return std::nullopt;
    if (!db_.exec(QStringLiteral("DELETE FROM SPAN_MARGIN"))) return std::nullopt;
    std::optional<QSqlQuery> insert = db_.prepare(QStringLiteral("INSERT INTO SPAN_MARGIN (") + kColumnList +
                                                  QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    if (!insert) return std::nullopt;
    int stored = 0;
    for (const SpanMarginRecord& r : records) {
        if (!db_.execPrepared(*insert, {r.Symbol, r.Margin_Lot, r.SP_Margin_Prc, r.EXP_Margin_Prc,
                                        r.TOT_Margin_Prc, r.SP_Margin_PerShare, r.EXP_Margin_PerShare,
                                        r.TOT_Margin_PerShare, r.SP_Margin_PerLot, r.EXP_Margin_PerLot,
                                        r.TOT_Margin_PerLot}))
            return std::nullopt;
        ++stored;
    }
    if (!transaction.commit()) return std::nullopt;
    return stored;
}

UpdateOutcome GetSpanMargin(BlockingFetch& fetch, const QString& serverBaseUrl, Table& table) {
    const QString failed = QStringLiteral("Span margin is updated not successful.");
    const QString answer = fetch.GetDownloadURL(serverBaseUrl + kAnswerPath, kFetchCaption);
    const std::vector<SpanMarginRecord> records = ParseAnswer(answer);
    // Download failures are not told apart from bad answers: whatever yields no record ends here
    // with the same message.
    if (records.empty()) return {false, 0, failed};
    const std::optional<int> stored = table.Replace(records);
    if (!stored) return {false, 0, failed};
    return {true, *stored, QString::number(*stored) + QStringLiteral(" - Scrip span margin is updated successfully!")};
}

}  // namespace zentor::SpanMargin
