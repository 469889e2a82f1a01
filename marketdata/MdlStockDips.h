#pragma once

// The dips report of a symbol: a CSV file in the data root's "Reports" folder whose first line
// names the dip columns. No part of the program records dips (QuoteStore::SymbolDips holds none),
// so the report is that header line alone.

#include "platform/DataRoot.h"

#include <QString>
#include <cstdint>

namespace zentor::MdlStockDips {

// The header line, without its line end: 27 column names.
QString DipsReportHeader();

// The report file: the "Reports" folder, the symbol text made safe for a file name
// (DataRoot::safeFileName) followed by "_DPAllDips.csv".
QString DipsReportPath(const DataRoot& root, const QString& symbolText);

// Writes the report anew (the folder made when missing): the header line with CR LF. False when
// it could not be written (an earlier report then stays whole).
bool WriteDipsReport(const DataRoot& root, std::int32_t symbol, const QString& symbolText);

}  // namespace zentor::MdlStockDips
