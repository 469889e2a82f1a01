/*
 * Turns the downloaded quantity increment text into tables and ties the portfolios to them. A
 * synchronization fetches the text, parses it apart from the shared state, then replaces the
 * tables in TAVOState and looks up each portfolio's table again. In the text a TYPE row opens a
 * table and the A and B rows after it fill its two quantity lists, so row order matters. Bad rows
 * are gathered as problems and logged, while too short an answer leaves the old tables in place.
 */
#include "tavo/TAVOIncrementTables.h"

#include "base/BlockingFetch.h"
#include "base/EventLog.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "tavo/TAVOServices.h"

#include <QStringList>
#include <optional>

namespace zentor {

namespace {

std::optional<double> numericField(const QString& field) { return basic::strictNumber(field); }

// Fills a side's quantities from an A or B row: field j goes to stage j - 2; a field that is not
// numeric leaves its stage as it is without shifting the others, fields past the last stage are
// dropped.
void fillSide(std::vector<std::int32_t>& side, const QStringList& fields, std::vector<TAVOTableProblem>& problems) {
    // With the fields K,A,10,x,30 stage 0 becomes 10, stage 1 keeps its value because x is not
    // numeric, and stage 2 becomes 30.
    for (qsizetype j = 2; j < fields.size(); ++j) {
        const std::optional<double> value = numericField(fields[j]);
        if (!value || j - 2 >= static_cast<qsizetype>(side.size())) continue;
        try {
            // A number that cannot be converted throws here; the stage keeps its earlier value and
            // the loop goes on with the next field.
            side[static_cast<std::size_t>(j - 2)] = basic::toInt32(*value);
        } catch (const BasicError& error) {
            problems.push_back({error.description(), error.number()});
        }
    }
}

}  // namespace

TAVOIncrementTableText ParseTAVOIncrementTables(const QString& text) {
    TAVOIncrementTableText result;
    QStringList rows = text.split(QStringLiteral("\r\n"));
    // The split yields at least one element even for an empty text, so there is something to
    // remove.
    rows.removeLast();  // the text after the last CR LF is never a row
    std::int32_t current = 0;  // the table the latest TYPE row opened; 0 none
    const BasicError missing = BasicError::subscriptOutOfRange();
    const TAVOTableProblem missingRow{missing.description(), missing.number()};
    for (const QString& row : rows) {
        const QStringList fields = row.split(QLatin1Char(','));
        if (fields.size() < 3) {
            // Counted but read no further; a short TYPE row still ends the table above it.
            result.problems.push_back(missingRow);
            if (fields.size() >= 2 && fields[1].toUpper().contains(QLatin1String("TYPE"))) current = 0;
            ++result.rowCount;
            continue;
        }
        // Such a row is passed over without a problem and is left out of rowCount.
        if (!numericField(fields[2])) continue;
        const QString kind = fields[1].toUpper();
        if (kind.contains(QLatin1String("TYPE"))) {
            std::int32_t stages = 0;
            for (qsizetype j = 2; j < fields.size(); ++j)
                if (numericField(fields[j])) ++stages;
            // The third field is known to be numeric here, so stages is at least 1. A row
            // K,TYPE1,1,2,3 gives three stages, LastStage 2 and two lists of three zeros.
            TAVOIncrementTable table;
            // Taken before the push, so TableID equals the table's own index in the list.
            table.TableID = static_cast<std::int32_t>(result.tables.size());
            table.Pattern = fields[0];
            table.TableName = fields[1];
            table.LastStage = stages - 1;
            table.QtyA.assign(static_cast<std::size_t>(stages), 0);
            table.QtyB.assign(static_cast<std::size_t>(stages), 0);
            result.tables.push_back(std::move(table));
            current = static_cast<std::int32_t>(result.tables.size()) - 1;
        } else if (kind == QLatin1String("A") || kind == QLatin1String("B")) {
            if (current == 0) {
                result.problems.push_back(missingRow);
            } else {
                // The A or B row must also carry the open table's pattern; a row with another key
                // changes nothing but is still counted.
                TAVOIncrementTable& table = result.tables[static_cast<std::size_t>(current)];
                // Pattern keys are written in upper case: a lower-case key never matches.
                if (fields[0].toUpper() == table.Pattern)
                    fillSide(kind == QLatin1String("A") ? table.QtyA : table.QtyB, fields, result.problems);
            }
        }
        ++result.rowCount;
    }
    return result;
}

namespace MdlTAVOPortfolioManager {

namespace {

const QString kTAVOTableTitle = QStringLiteral("TAVO increment table");

}  // namespace

bool TAVOSynchronizedIncmntTables(const TAVOServices& services, BlockingFetch& fetch, const QString& serverBaseUrl,
                                  bool showMessage, const TAVOMessageBox& messageBox) {
    TAVOState& tavo = services.tavo;
    services.eventLog.LogEvent(
        QStringLiteral("Request to download the quantity incremental table has been initiated.."), 0);
    const QString answer = fetch.GetDownloadURL(serverBaseUrl + QLatin1String(kTAVOQuantityTablePath),
                                                QStringLiteral("Synchronizing TAVO quantity table, please wait..."));
    // The stored tables and the portfolios' table numbers stay untouched on this path; only the
    // loaded flag is cleared.
    if (answer.size() < 6) {
        tavo.TAVOIncrementTablesLoaded = false;
        const QString failed = QStringLiteral("Failed to download the TAVO increment table.");
        services.eventLog.LogEvent(failed, 0);
        if (showMessage && messageBox) messageBox(failed, kTAVOTableTitle);
        return false;
    }

    TAVOIncrementTableText read = ParseTAVOIncrementTables(answer);
    for (const TAVOTableProblem& problem : read.problems)
        services.LogFailure(QStringLiteral("TAVOSynchronizedIncmntTables"), problem.description, problem.number);
    // Only the tables are moved out, so read.rowCount is still valid for the message below.
    tavo.TAVOIncrementTables = std::move(read.tables);
    tavo.TAVOIncrementTablesLoaded = true;
    // A portfolio keeps its table by pattern and name; the numbers of the new text may differ.
    TAVOResolveIncrementTables(services);
    const QString done = QStringLiteral("The TAVO increment table was updated successfully. (") +
                         QString::number(read.rowCount) + QStringLiteral(")");
    services.eventLog.LogEvent(done, 0);
    if (showMessage && messageBox) messageBox(done, kTAVOTableTitle);
    return true;
}

// Looks up the table number of each portfolio by pattern and name, and returns how many running
// ones had to be stopped because their table was not found. It must run whenever the table list is
// replaced, since the stored numbers belong to the old list.
std::int32_t TAVOResolveIncrementTables(const TAVOServices& services) {
    TAVOState& tavo = services.tavo;
    std::int32_t stopped = 0;
    for (std::int32_t i = 1; i <= tavo.upperBound(); ++i) {
        TAVOPortfolio& p = tavo.TAVOPortfolios[static_cast<std::size_t>(i)];
        p.IncrementalTableID = tavo.FindTable(p.Pattern, p.IncrementalTable);
        // A portfolio that is not running also gets the number 0 when its table is missing, but
        // without an alarm and without being counted.
        if (p.IncrementalTableID != 0 || !p.Running) continue;
        p.Running = false;
        ++stopped;
        services.LogAlarm(QStringLiteral("Portfolio Stoped, the quantity increment table ") + p.IncrementalTable +
                          QStringLiteral(" (") + p.Pattern + QStringLiteral(") is no longer published. ( PortfolioID: ") +
                          QString::number(p.PortfolioID) + QStringLiteral(")"));
    }
    return stopped;
}

}  // namespace MdlTAVOPortfolioManager

}  // namespace zentor
