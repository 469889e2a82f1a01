#include "marketdata/MdlStockQuote.h"

#include "marketdata/QuoteStore.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "platform/db/Database.h"
#include "shell/base/EventLog.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <optional>
#include <vector>

namespace zentor::MdlStockQuote {

namespace {

constexpr std::uint32_t kBlack = 0;
constexpr std::uint32_t kRed = 0x0000FF;

const QString kQuery = QStringLiteral("Select * from Stock_Name Where ScripType<>'' order by Id");

// A refusal of the load, with the words the trader reads.
struct LoadRefused {
    QString why;
};

struct LoadedRow {
    std::int32_t id = 0;
    SymbolRecord symbol;
};

// Reads the columns of the current row by name.
class RowReader {
public:
    explicit RowReader(const QSqlQuery& query) : query_(query), record_(query.record()) {}

    QString text(const char* column) const {
        const QVariant value = at(column);
        return value.isNull() ? QString() : value.toString();
    }

    std::int32_t whole(const char* column) const {
        const QVariant value = at(column);
        std::optional<std::int32_t> result;
        switch (value.typeId()) {
            case QMetaType::LongLong:
            case QMetaType::Int:
            case QMetaType::Double:
                result = checked(value.toDouble());
                break;
            case QMetaType::QString:
                if (const auto number = basic::strictNumber(value.toString())) result = checked(*number);
                break;
            default:
                break;
        }
        if (!result) {
            throw LoadRefused{QStringLiteral("the value of %1 in the row of ID %2 is not a whole number")
                                  .arg(QLatin1String(column), text("ID"))};
        }
        return *result;
    }

private:
    static std::optional<std::int32_t> checked(double number) {
        try {
            return basic::toInt32(number);
        } catch (const BasicError&) {
            return std::nullopt;
        }
    }

    QVariant at(const char* column) const {
        const int index = record_.indexOf(QLatin1String(column));
        if (index < 0) throw LoadRefused{QStringLiteral("Stock_Name has no column ") % QLatin1String(column)};
        return query_.value(index);
    }

    const QSqlQuery& query_;
    QSqlRecord record_;
};

LoadedRow readRow(const RowReader& row) {
    LoadedRow loaded;
    loaded.id = row.whole("ID");
    SymbolRecord& s = loaded.symbol;
    s.ScripName = row.text("ScripName");
    s.TradingSymbol = row.text("TradingSymbol");
    s.TradingSymbolApi = row.text("TradingSymbolApi");
    s.MySymbol = row.text("MySymbol");
    s.Exchange = row.text("Exchange");
    s.InstrumentType = row.text("InstrumentType");
    s.OptionType = row.text("OptionType");
    s.StrikePrice = row.text("StrikePrice");
    s.Expiry = row.text("Expiry");
    s.ExpiryDate = row.text("ExpiryDate");
    s.LotSize = row.whole("LotSize");
    s.LotMultiplier = row.whole("LotMultiplier");
    s.ScripExte = row.text("ScripExte");
    s.IndustryName = row.text("IndustryName");
    s.Token = row.whole("Token");
    s.PairID = row.whole("PairID");
    s.IsActive = row.text("Status") == QLatin1String("A");
    s.SegmentCode = SegmentClass(row.text("ScripType"), s.IndustryName);
    s.SegmentEnabled = s.SegmentCode != 0;
    return loaded;
}

// Every row of the query, or the reason the load is refused. The symbol numbers of the feed, the
// groups and every lookup by Stock_Name ID are the row IDs, so symbol n must carry ID n.
std::vector<LoadedRow> readMaster(db::Database& masterDb) {
    QSqlQuery query = masterDb.run(kQuery);
    if (!query.isActive())
        throw LoadRefused{QStringLiteral("Stock_Name cannot be read: ") % masterDb.lastError()};
    std::vector<LoadedRow> rows;
    const RowReader reader(query);
    while (query.next()) {
        LoadedRow row = readRow(reader);
        const auto expected = static_cast<std::int32_t>(rows.size()) + 1;
        if (row.id != expected) {
            throw LoadRefused{
                QStringLiteral("the IDs of Stock_Name must run 1 to N in Id order, but symbol %1 "
                               "has ID %2")
                    .arg(expected)
                    .arg(row.id)};
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

void seed(QuoteStore& store, std::vector<LoadedRow>& rows) {
    store.Recreate(static_cast<std::int32_t>(rows.size()));
    for (std::size_t n = 1; n <= rows.size(); ++n) {
        LoadedRow& row = rows[n - 1];
        const QString& name = row.symbol.ScripName;
        store.Quotes()[n].ScripName = name;
        store.SymbolHistory()[n].ScripName = name;
        store.ScanList()[n].ScripName = name;
        store.BackfillStates()[n].ScripName = name;
        store.SymbolBars()[n].ScripName = name;
        MasterScanRecord& scan = store.MasterScans()[n];
        scan.ScripName = name;
        const std::int32_t minutes[] = {1, 5, 15, 30, 60};
        for (std::size_t block = 1; block <= 5; ++block)
            scan.PeriodCandles[block].Minutes = minutes[block - 1];
        store.DataPoints()[n].Id = row.id;
        store.DataPoints()[n].ScripName = name;
        store.DataStatus()[n].Id = row.id;
        store.Symbols()[n] = std::move(row.symbol);
    }
}

}  // namespace

std::int32_t SegmentClass(const QString& scripType, const QString& industryName) {
    if (scripType == u"EQUITY" && (industryName == u"STOCK" || industryName == u"INDEX")) return 1;
    if (scripType == u"DERIVATIVES" && (industryName == u"FUTURES" || industryName == u"INDEX")) return 2;
    if (scripType == u"DERIVATIVES" && industryName == u"OPTIONS") return 3;
    if (scripType == u"COMMODITIES" && industryName == u"COMMODITY") return 4;
    return 0;
}

bool LoadSymbolMaster(QuoteStore& store, db::Database& masterDb, EventLog& eventLog) {
    std::vector<LoadedRow> rows;
    try {
        rows = readMaster(masterDb);
    } catch (const LoadRefused& refused) {
        eventLog.LogEvent(QStringLiteral("Symbol master not loaded: ") % refused.why, kRed);
        return false;
    }
    if (rows.empty()) {
        store.RecreateEmpty();
    } else {
        seed(store, rows);
    }
    eventLog.LogEvent(QString::number(store.SymbolCount()) % QStringLiteral(" Stock load successfully"),
                      kBlack);
    return true;
}

QString SymbolMasterRefusal(db::Database& masterDb) {
    try {
        readMaster(masterDb);
    } catch (const LoadRefused& refused) {
        return refused.why;
    }
    return {};
}

std::int32_t FindSymbolIndex(const QuoteStore& store, const QString& exchange, const QString& scripName,
                             const QString& industryName) {
    const QString wantExchange = exchange.trimmed().toUpper();
    const QString wantName = scripName.trimmed().toUpper();
    const QString wantIndustry = industryName.trimmed().toUpper();
    const auto symbols = store.Symbols();
    for (std::int32_t n = 1; n <= store.SymbolCount(); ++n) {
        const SymbolRecord& s = symbols[static_cast<std::size_t>(n)];
        if (s.IndustryName.trimmed().toUpper() == wantIndustry && s.Exchange.toUpper() == wantExchange &&
            s.ScripName.toUpper() == wantName) {
            return n;
        }
    }
    return 0;
}

}  // namespace zentor::MdlStockQuote
