#pragma once

// The tables of the master database ("Data/VostanMaster.mdb", an SQLite file) with the table and
// column names every subsystem's statements use. Text columns compare and sort without regard to
// case (COLLATE NOCASE), as the statements of the callers expect of the database.
//
// Tables: Stock_Name (the symbol master), Group_Master and Group_Symbol (groups and their members),
// FILTER_STOCKS (saved scrip lists), TMP_STOCKS (the last stock-filter scan), Stock_Code (scrip to
// price-history table), Market_Capitalisation, MarketStrategy, SPAN_MARGIN and Indicator (the
// studies the indicator picker offers).

#include "platform/db/Database.h"

#include <QString>
#include <QStringList>

namespace zentor::MasterSchema {

inline const QString kFavoritesGroup = QStringLiteral("FAVORITES");
inline const QString kRecommendationGroup = QStringLiteral("Stock Recommendation");

// Every table's name, in creation order.
QStringList tableNames();

// Creates each missing table, in one transaction. A table created now receives its first rows: the
// two fixed groups in Group_Master (locked, so the group manager cannot delete them) and the
// shipped studies in Indicator. Tables that exist are left as they are. False (with the
// database's error) when a statement failed; nothing is then changed.
bool ensure(db::Database& database);

}  // namespace zentor::MasterSchema
