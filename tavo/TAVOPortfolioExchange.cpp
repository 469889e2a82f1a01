/*
 * Exchanges the portfolio list with a server as comma-separated text, in both directions. A
 * download goes through refusal check, fetch, second refusal check, parsing, and a check of each
 * row against the entry dialog's rules; the accepted rows are gathered in a separate list, and the
 * portfolios in the shared `TAVOState` are replaced after the last row has been judged. An upload
 * turns the active portfolios into rows, wraps them in a form body and posts it. Reader and writer
 * share one column order, so a change to a column has to be made in the name table, the parser and
 * the writer together.
 */
#include "tavo/TAVOPortfolioExchange.h"

#include "base/BlockingFetch.h"
#include "base/EventLog.h"
#include "marketdata/QuoteStore.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "tavo/TAVOPortfolioCommands.h"
#include "tavo/TAVOPortfolioEntry.h"
#include "tavo/TAVOServices.h"
#include "trademanager/MdlRobotManager.h"

#include <QStringList>
#include <QUrl>
#include <cmath>

namespace zentor {

namespace {

// Indexed by column number and used for the text of a row's problem, so the order must match the
// numbers passed to the reader.
const char* const kExchangeColumnNames[kTAVOTableColumns] = {
    "running number", "UnderlyingScripId", "Underlying", "Moneyness", "MoneynessID", "StrikeDifference",
    "Strike", "StrikeProcessType", "StrikeTypeID", "Pattern", "PatternID", "IncrementalTable",
    "IncrementalTableID", "StagePause", "StagePauseType", "StagePauseTypeID", "StagePLCalc", "StagePLCalcID",
    "StageAdjustment", "OrderType", "OrderTypeID", "BasePrice", "OrderSide", "PrevOrderSide", "LegCount", "Active"};

// Reads the columns of one data row; the first column that does not read becomes the row's problem
// and leaves its field as it was.
class ExchangeRowReader {
public:
    ExchangeRowReader(const QStringList& fields, QString& problem) : f_(fields), problem_(problem) {}

    QString text(int col) const { return f_.at(col); }

    // The 0 returned on failure still lands in the field. It goes no further, because a row with a
    // problem is refused before its fields are used.
    std::int32_t whole(int col) {
        if (const std::optional<std::int32_t> n = basic::strictWholeNumber(f_.at(col))) return *n;
        fail(col, "is not a whole number");
        return 0;
    }
    // A number too large for 32 bits arrives here as a `BasicError`; catching it turns it into
    // this row's problem, so the remaining rows are still read.
    std::int32_t leading(int col) {
        try {
            return basic::toInt32(basic::checkedLeadingNumber(f_.at(col)));
        } catch (const BasicError&) {
            fail(col, "is beyond a whole number");
            return 0;
        }
    }
    // Accepts the words in either case and with blanks around them, or a number, where anything
    // but zero counts as true: "true" and "1" give true, "0" gives false.
    bool truth(int col) {
        const QString t = f_.at(col).trimmed();
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
        if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
        if (const std::optional<double> n = basic::strictNumber(t)) return *n != 0.0;
        fail(col, "is not True or False");
        return false;
    }

private:
    void fail(int col, const char* why) {
        // Reading goes on after a failure, so later columns may fail as well; the first problem is
        // the one kept for the alarm.
        if (!problem_.isEmpty()) return;
        // For "abc" in column 6 the text reads: column 6 (Strike) "abc" is not a whole number.
        problem_ = QStringLiteral("column ") + QString::number(col) + QStringLiteral(" (") +
                   QString::fromLatin1(kExchangeColumnNames[col]) + QStringLiteral(") \"") + f_.at(col) +
                   QStringLiteral("\" ") + QString::fromLatin1(why);
    }

    // Both members are references: the field list and the row must outlive the reader, and the row
    // may be moved away once the last column has been read.
    const QStringList& f_;
    QString& problem_;
};

// Writes the spellings that `truth` reads back.
QString exchangeTruth(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

// Percent-encoding of a form value: letters, digits and "-._~" stay, a blank becomes "+", every
// other byte of the UTF-8 text becomes %XX.
QByteArray exchangeFormValue(const QString& value) {
    // The blank is exempted from the encoding so that it can become "+" afterwards. A "+" in the
    // value is already %2B by then, so the two stay distinct: "A B+C" gives "A+B%2BC".
    QByteArray encoded = QUrl::toPercentEncoding(value, QByteArrayLiteral(" "));
    encoded.replace(' ', '+');
    return encoded;
}

}  // namespace

std::vector<TAVOTableRow> ReadTAVOPortfolioTable(const QString& text) {
    std::vector<TAVOTableRow> rows;
    // Splitting yields at least one piece even for empty text, so removing the last is valid; text
    // without any CR LF gives no rows.
    QStringList lines = text.split(QStringLiteral("\r\n"));
    lines.removeLast();  // the piece after the last CR LF is never a row
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringList f = lines.at(i).split(QLatin1Char(','));
        // Column 1 decides whether a line is data at all. A line skipped here gets no row, so it
        // is neither reported nor counted as refused.
        if (f.size() < 2 || !basic::strictNumber(f.at(1))) continue;  // a header or another line
        TAVOTableRow row;
        // Counted from 1 over all lines, skipped ones included, so the number in an alarm matches
        // the position in the downloaded text.
        row.line = static_cast<std::int32_t>(i + 1);
        row.text = lines.at(i);
        // The reader takes fields by position up to column 25 without a length check of its own,
        // so short rows must leave here. Columns beyond the expected number are ignored.
        if (f.size() < kTAVOTableColumns) {
            row.problem = QStringLiteral("it has ") + QString::number(f.size()) + QStringLiteral(" of its ") +
                          QString::number(kTAVOTableColumns) + QStringLiteral(" columns");
            rows.push_back(std::move(row));
            continue;
        }
        ExchangeRowReader r(f, row.problem);
        TAVOPortfolio& p = row.portfolio;
        // Reading starts at column 1; the running number in column 0 is not taken over.
        p.UnderlyingScripId = r.whole(1);
        p.Underlying = r.text(2);
        p.Moneyness = r.text(3);
        p.MoneynessID = r.whole(4);
        p.StrikeDifference = r.whole(5);
        p.Strike = r.whole(6);
        p.StrikeProcessType = r.text(7);
        p.StrikeTypeID = r.whole(8);
        p.Pattern = r.text(9);
        p.PatternID = r.leading(10);
        p.IncrementalTable = r.text(11);
        p.IncrementalTableID = r.whole(12);
        p.StagePause = r.truth(13);
        p.StagePauseType = r.text(14);
        p.StagePauseTypeID = r.whole(15);
        p.StagePLCalc = r.text(16);
        p.StagePLCalcID = r.whole(17);
        p.StageAdjustment = r.whole(18);
        p.OrderType = r.text(19);
        p.OrderTypeID = r.leading(20);
        p.BasePrice = r.whole(21);
        p.OrderSide = r.text(22);
        p.PrevOrderSide = r.text(23);
        p.LegCount = r.whole(24);
        p.Active = r.truth(25);
        rows.push_back(std::move(row));
    }
    return rows;
}

// Column 0 is the number given by the caller, not the portfolio's own ID. The lot size and
// multiplier are not written; a download takes them from the symbol store.
QString TAVOPortfolioTableColumns(const TAVOPortfolio& p, std::int32_t number) {
    const auto n = [](std::int32_t v) { return QString::number(v); };
    return QStringList{n(number),
                       n(p.UnderlyingScripId),
                       p.Underlying,
                       p.Moneyness,
                       n(p.MoneynessID),
                       n(p.StrikeDifference),
                       n(p.Strike),
                       p.StrikeProcessType,
                       n(p.StrikeTypeID),
                       p.Pattern,
                       n(p.PatternID),
                       p.IncrementalTable,
                       n(p.IncrementalTableID),
                       exchangeTruth(p.StagePause),
                       p.StagePauseType,
                       n(p.StagePauseTypeID),
                       p.StagePLCalc,
                       n(p.StagePLCalcID),
                       n(p.StageAdjustment),
                       p.OrderType,
                       n(p.OrderTypeID),
                       n(p.BasePrice),
                       p.OrderSide,
                       p.PrevOrderSide,
                       n(p.LegCount),
                       exchangeTruth(p.Active)}
        .join(QLatin1Char(','));
}

QString TAVOPortfolioUploadBody(const TAVOState& tavo) {
    QString body;
    // Counts the rows written, not the list positions: with positions 1 and 3 active and 2
    // inactive, the rows are numbered 1 and 2.
    std::int32_t number = 0;
    for (std::int32_t i = 1; i <= tavo.upperBound(); ++i) {
        const TAVOPortfolio& p = tavo.TAVOPortfolios[static_cast<std::size_t>(i)];
        if (!p.Active) continue;
        body += QStringLiteral("<root>") + TAVOPortfolioTableColumns(p, ++number) + QStringLiteral("</root>");
    }
    return body;
}

// Each value is encoded separately, so an "&" or "=" inside it cannot be taken for a separator of
// the form.
QByteArray TAVOUploadForm(const QString& productKey, const QString& body) {
    return QByteArrayLiteral("pkey=") + exchangeFormValue(productKey) + QByteArrayLiteral("&data=") +
           exchangeFormValue(body);
}

// Looks at every position from 1, inactive portfolios included, and returns the text for the first
// one that is running or has a leg holding a position. Nothing is changed or logged here; the
// caller does the logging.
std::optional<QString> TAVODownloadRefusal(const TAVOServices& services) {
    const TAVOState& tavo = services.tavo;
    for (std::int32_t i = 1; i <= tavo.upperBound(); ++i) {
        const TAVOPortfolio& p = tavo.TAVOPortfolios[static_cast<std::size_t>(i)];
        const QString which = QStringLiteral(" (PortfolioID: ") + QString::number(p.PortfolioID) +
                              QStringLiteral(", ") + p.Underlying + QStringLiteral(")");
        if (p.Running)
            return QStringLiteral("The option spread cannot be downloaded while a portfolio is running") + which +
                   QStringLiteral(". Please stop every portfolio first.");
        if (TAVOPortfolioHoldsPosition(services.tradeManager, p))
            return QStringLiteral("The option spread cannot be downloaded while a portfolio's leg holds a position") +
                   which + QStringLiteral(". Please square off the legs first.");
    }
    return std::nullopt;
}

namespace MdlTAVOPortfolioManager {

// The outcome tells three endings apart: `refusal` is filled when a portfolio blocks the download,
// neither `refusal` nor `replaced` is set when the answer is too short, and `replaced` is set once
// the new list is in place. In the first two the existing portfolios stay untouched.
TAVODownloadOutcome TAVOOptionSpreadDataFromServer(const TAVOServices& services, BlockingFetch& fetch,
                                                   const QString& serverBaseUrl) {
    TAVODownloadOutcome outcome;
    if (std::optional<QString> refusal = TAVODownloadRefusal(services)) {
        services.LogAlarm(*refusal);
        outcome.refusal = *refusal;
        return outcome;
    }
    services.eventLog.LogEvent(QStringLiteral("Request to update the Option Spread has been initiated."), 0);
    const QString answer = fetch.GetDownloadURL(serverBaseUrl + QLatin1String(kTAVOPortfolioTablePath),
                                                QStringLiteral("Option Spread is being synchronized. Please wait..."));
    // Fewer than six characters count as a failed fetch, an empty answer among them.
    if (answer.size() < 6) {
        services.eventLog.LogEvent(QStringLiteral("Failed to update the option spread due to an error.."), 0);
        return outcome;
    }
    // The fetch let the window's events run while it waited: a portfolio may have started since.
    if (std::optional<QString> refusal = TAVODownloadRefusal(services)) {
        services.LogAlarm(*refusal);
        outcome.refusal = *refusal;
        return outcome;
    }

    // Rows are compared with those accepted earlier from the same download, not with the list
    // about to be replaced. Of two rows with the same strike, underlying and moneyness, both
    // active, the second is refused.
    std::vector<TAVOPortfolio> taken(1);  // position 0 holds none, as in the list
    for (TAVOTableRow& row : ReadTAVOPortfolioTable(answer)) {
        QString problem = row.problem;
        // The dialog's rules are applied to rows that were read completely; a reading problem
        // takes precedence.
        if (problem.isEmpty())
            problem = TAVOPortfolioRowRefusal(services, taken, row.portfolio).value_or(QString());
        if (!problem.isEmpty()) {
            ++outcome.refused;
            services.LogAlarm(QStringLiteral("Option spread row ") + QString::number(row.line) +
                              QStringLiteral(" refused: ") + problem + QStringLiteral(" (") + row.text +
                              QStringLiteral(")"));
            continue;
        }
        TAVOPortfolio& p = row.portfolio;
        // The index is the symbol number that the successful row check has just stored in the
        // portfolio, not the one the server sent, so this lookup must stay after the check.
        const SymbolRecord& symbol = services.quotes.Symbols()[static_cast<std::size_t>(p.UnderlyingScripId)];
        p.LotSize = symbol.LotSize;
        p.LotMultiplier = symbol.LotMultiplier;
        taken.push_back(std::move(p));
    }

    // The portfolios dropped take their legs with them: no leg holds a position, and an entry left
    // behind would refuse the same option to the portfolios that come in.
    TAVOState& tavo = services.tavo;
    // Has to run before the reset, since the script and trade manager IDs needed for the removal
    // are stored in the old portfolios. An ID of 0 or below means there is no entry to remove for
    // that leg.
    for (std::int32_t i = 1; i <= tavo.upperBound(); ++i) {
        const TAVOPortfolio& p = tavo.TAVOPortfolios[static_cast<std::size_t>(i)];
        if (p.CallTradeManagerID > 0) services.robotManager.DeleteScripIdFromTradeManager(p.CallScripId, p.CallTradeManagerID);
        if (p.PutTradeManagerID > 0) services.robotManager.DeleteScripIdFromTradeManager(p.PutScripId, p.PutTradeManagerID);
    }
    tavo.ResetPortfolios();
    for (std::size_t i = 1; i < taken.size(); ++i) tavo.AppendPortfolio(std::move(taken[i]));
    outcome.replaced = true;
    // Position 0 is an empty filler and is not counted.
    outcome.taken = static_cast<std::int32_t>(taken.size()) - 1;
    if (outcome.refused == 0) {
        services.eventLog.LogEvent(QStringLiteral("The Option spread was updated successfully. (") +
                                       QString::number(outcome.taken) + QStringLiteral(")"),
                                   0);
    } else {
        // With three rows accepted and two refused this reads "3 of 5".
        services.LogAlarm(QStringLiteral("The Option spread was updated with ") + QString::number(outcome.taken) +
                          QStringLiteral(" of ") + QString::number(outcome.taken + outcome.refused) +
                          QStringLiteral(" portfolios; the rows named above were refused."));
    }
    return outcome;
}

// The server's answer is not interpreted: whatever comes back is logged and returned as the same
// text. The portfolio list is read and not changed, and without active portfolios the data field
// is sent empty.
QString TAVOSetDefaultDataToServer(const TAVOServices& services, TAVOUploadPort& upload,
                                   const QString& serverBaseUrl, const QString& productKey) {
    const QString body = TAVOPortfolioUploadBody(services.tavo);
    const QString answer =
        upload.PostForm(serverBaseUrl + QLatin1String(kTAVOUploadPath), TAVOUploadForm(productKey, body));
    const QString text = QStringLiteral("Response from server: ") + answer;
    services.eventLog.LogEvent(text, 0);
    return text;
}

}  // namespace MdlTAVOPortfolioManager

}  // namespace zentor
