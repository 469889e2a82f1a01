#pragma once

// The quantity increment tables: the reader of the vendor's CSV text, the synchronisation that
// downloads it and rebuilds the tables, and the re-resolution of every portfolio's table by its
// pattern and name afterwards.

#include "tavo/TAVOState.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace zentor {

class BlockingFetch;
struct TAVOServices;

// The path of the tables on the vendor's server.
inline constexpr const char* kTAVOQuantityTablePath = "/api/tavo/tavo_quantity_table.csv";

// A row that could not be read whole: the run-time error's description and number.
struct TAVOTableProblem {
    QString description;
    int number = 0;
};

// What one reading of the text gives.
struct TAVOIncrementTableText {
    std::vector<TAVOIncrementTable> tables = std::vector<TAVOIncrementTable>(1);  // index 0 holds none
    std::int32_t rowCount = 0;  // rows whose third field is numeric, of any kind
    // One problem per row that could not be read whole (too few fields, an A or B row with no
    // table, a quantity beyond 32 bits); each also goes to the error log.
    std::vector<TAVOTableProblem> problems;
};

// Reads the CSV text: rows end in CR LF (the piece after the last CR LF is never read), fields
// are separated by ",", a row counts only when its third field is numeric. A row whose second field
// contains "TYPE" opens a table (pattern, name, one stage per numeric heading); "A" and "B" rows
// whose first field, upper-cased, equals that table's pattern fill its side quantities by stage.
TAVOIncrementTableText ParseTAVOIncrementTables(const QString& text);

namespace MdlTAVOPortfolioManager {

// The table-download dialog's message box (the text and the title, information icon, OK).
using TAVOMessageBox = std::function<void(const QString& text, const QString& title)>;

// Downloads the tables from the vendor's server and replaces every table held; then re-resolves
// every portfolio's table by its pattern and name. True when the answer was taken (even with no
// table), false when the download failed (the tables held stay, the loaded flag is cleared). With
// `showMessage` the outcome also goes to the message box.
bool TAVOSynchronizedIncmntTables(const TAVOServices& services, BlockingFetch& fetch, const QString& serverBaseUrl,
                                  bool showMessage, const TAVOMessageBox& messageBox);

// Points every portfolio at the table that now carries its pattern and name (`IncrementalTableID`,
// 0 when none does). A running portfolio whose table is gone stops with a red line. Returns how
// many portfolios it stopped.
std::int32_t TAVOResolveIncrementTables(const TAVOServices& services);

}  // namespace MdlTAVOPortfolioManager

}  // namespace zentor
