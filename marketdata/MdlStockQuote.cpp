#include "marketdata/MdlStockQuote.h"

#include "base/EventLog.h"
#include "marketdata/QuoteStore.h"
#include "marketdata/SymbolRenumbering.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "platform/db/Database.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <algorithm>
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

// The rows of Stock_Name as the load reads them: over 100,000 records fill tens of megabytes at
// once, in huge pages as the store's own arrays.
using LoadedSymbols = std::vector<SymbolRecord, LargePageAllocator<SymbolRecord>>;

struct LoadedRow {
    std::int32_t id = 0;
    SymbolRecord symbol;
};

// Reads the columns of the current row by name. A column's position is looked up once per query,
// not once per row: the master of the exchanges' size has over 100,000 rows.
//
// A reader that only checks (the download's test of a new table) reads the whole numbers, which may
// refuse the load, and only makes sure the text columns exist: their values cannot refuse it.
class RowReader {
public:
    RowReader(const QSqlQuery& query, bool checkOnly)
        : query_(query), record_(query.record()), checkOnly_(checkOnly) {}

    QString text(const char* column) const {
        if (checkOnly_) {
            indexOf(column);
            return {};
        }
        const QVariant value = at(column);
        return value.isNull() ? QString() : value.toString();
    }

    // The same text, shared with every earlier row that held it: exchanges, instrument types,
    // expiries and underlying names repeat across tens of thousands of contracts, and one copy of
    // each keeps the store's memory to what is distinct.
    QString sharedText(const char* column) const {
        QString value = text(column);
        const auto known = shared_.constFind(value);
        if (known != shared_.cend()) return *known;
        shared_.insert(value, value);
        return value;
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
                                  .arg(QLatin1String(column), idText())};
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

    int indexOf(const char* column) const {
        // Columns are named by literals, so the pointer tells them apart.
        auto found = indexes_.constFind(column);
        if (found == indexes_.cend()) found = indexes_.insert(column, record_.indexOf(QLatin1String(column)));
        if (*found < 0) throw LoadRefused{QStringLiteral("Stock_Name has no column ") % QLatin1String(column)};
        return *found;
    }

    QVariant at(const char* column) const { return query_.value(indexOf(column)); }

    // The row's ID as text, for the refusal's words (also when only checking).
    QString idText() const {
        const QVariant value = at("ID");
        return value.isNull() ? QString() : value.toString();
    }

    const QSqlQuery& query_;
    QSqlRecord record_;
    bool checkOnly_;
    mutable QHash<const char*, int> indexes_;
    mutable QHash<QString, QString> shared_;
};

LoadedRow readRow(const RowReader& row) {
    LoadedRow loaded;
    loaded.id = row.whole("ID");
    SymbolRecord& s = loaded.symbol;
    s.ScripName = row.sharedText("ScripName");
    s.TradingSymbol = row.text("TradingSymbol");
    // The broker's and the vendor's symbol are mostly the exchange's own: then one copy serves all.
    const auto sameAsTrading = [&s](QString value) { return value == s.TradingSymbol ? s.TradingSymbol : value; };
    s.TradingSymbolApi = sameAsTrading(row.text("TradingSymbolApi"));
    s.MySymbol = sameAsTrading(row.text("MySymbol"));
    s.Exchange = row.sharedText("Exchange");
    s.InstrumentType = row.sharedText("InstrumentType");
    s.OptionType = row.sharedText("OptionType");
    s.StrikePrice = row.sharedText("StrikePrice");
    s.Expiry = row.sharedText("Expiry");
    s.ExpiryDate = row.sharedText("ExpiryDate");
    s.LotSize = row.whole("LotSize");
    s.LotMultiplier = row.whole("LotMultiplier");
    s.ScripExte = row.sharedText("ScripExte");
    s.IndustryName = row.sharedText("IndustryName");
    s.Token = row.whole("Token");
    s.PairID = row.whole("PairID");
    SetDerivedFields(s, row.text("ScripType"), row.text("Status"));
    return loaded;
}

// Every row of the query into `rows`, or the reason the load is refused; with no `rows` the table
// is only checked. The symbol numbers of the feed, the groups and every lookup by Stock_Name ID are
// the row IDs, so symbol n must carry ID n.
void readMaster(db::Database& masterDb, LoadedSymbols* rows) {
    if (rows != nullptr) {
        // Room for every row at once: a master of the exchanges' size would otherwise be moved
        // to fresh memory at every doubling.
        const QVariant count = masterDb.scalar(QStringLiteral("Select count(*) from Stock_Name Where ScripType<>''"));
        if (count.isValid()) rows->reserve(static_cast<std::size_t>(std::max<qlonglong>(count.toLongLong(), 0)));
    }
    QSqlQuery query = masterDb.run(kQuery);
    if (!query.isActive())
        throw LoadRefused{QStringLiteral("Stock_Name cannot be read: ") % masterDb.lastError()};
    std::int32_t read = 0;
    const RowReader reader(query, rows == nullptr);
    while (query.next()) {
        LoadedRow row = readRow(reader);
        const std::int32_t expected = ++read;
        if (row.id != expected) {
            throw LoadRefused{IdOrderRefusal(expected, row.id)};
        }
        if (rows != nullptr) rows->push_back(std::move(row.symbol));
    }
}

// Every side array names symbol n as the symbols' array does, once Symbols()[1..n] are filled.
void seedNames(QuoteStore& store) {
    const auto symbols = store.Symbols();
    for (std::int32_t id = 1; id <= store.SymbolCount(); ++id) {
        const auto n = static_cast<std::size_t>(id);
        const QString& name = symbols[n].ScripName;
        store.Quotes()[n].ScripName = name;
        store.SymbolHistory()[n].ScripName = name;
        store.ScanList()[n].ScripName = name;
        store.BackfillStates()[n].ScripName = name;
        store.SymbolBars()[n].ScripName = name;
    }
}

// Symbol n is rows[n - 1] and carries ID n (the load checked it).
void seed(QuoteStore& store, LoadedSymbols& rows) {
    store.Recreate(static_cast<std::int32_t>(rows.size()));
    const auto symbols = store.Symbols();
    for (std::size_t n = 1; n <= rows.size(); ++n) symbols[n] = std::move(rows[n - 1]);
    seedNames(store);
}

// What the feed and the day quotes told of one symbol before a reload of the master.
struct LiveQuote {
    std::int32_t id = 0;
    QString exchange;
    QString tradingSymbol;
    std::int32_t token = 0;
    double lastPrice = 0;
    double lastTradeTime = 0;
    std::int32_t lastTradeQty = 0;
    QuoteRecord quote;
};

// The symbols that have had a trade or a day quote; a master loaded at login has none.
std::vector<LiveQuote> takeLiveQuotes(const QuoteStore& store) {
    std::vector<LiveQuote> live;
    const auto symbols = store.Symbols();
    const auto quotes = store.Quotes();
    for (std::int32_t id = 1; id <= store.SymbolCount(); ++id) {
        const auto n = static_cast<std::size_t>(id);
        const SymbolRecord& s = symbols[n];
        const QuoteRecord& q = quotes[n];
        if (!(s.LastPrice > 0 || s.LastTradeTime > 0 || q.Open > 0 || q.PrevClose > 0 || q.Volume > 0 ||
              q.BarMinuteKey > 0))
            continue;
        live.push_back({id, s.Exchange, s.TradingSymbol, s.Token, s.LastPrice, s.LastTradeTime, s.LastTradeQty, q});
    }
    return live;
}

// A master update during the session keeps the quotes of every symbol it keeps (same exchange,
// trading symbol and token), under its number or under the new number the master gave it (as the
// holders of its number are bound to it after the load): the feed sends a price only when one
// changes and the day quote comes once, so a symbol emptied here would read 0 (and value an open
// position, or step a portfolio, at 0) until then. A symbol that is new or changed starts empty.
void restoreLiveQuotes(QuoteStore& store, std::vector<LiveQuote>& live) {
    const auto sameListing = [&store](std::int32_t n, const LiveQuote& l) {
        const SymbolRecord* s = store.SymbolAt(n);
        return s != nullptr && s->Exchange == l.exchange && s->TradingSymbol == l.tradingSymbol && s->Token == l.token;
    };
    QHash<QString, std::int32_t> moved;  // made at the first symbol that is not under its old number
    for (LiveQuote& l : live) {
        std::int32_t n = l.id;
        if (!sameListing(n, l)) {
            if (moved.isEmpty()) moved = SymbolRenumbering::NumbersOf(store);
            n = moved.value(SymbolRenumbering::KeyOf(l.exchange, l.token, l.tradingSymbol), 0);
            if (!sameListing(n, l)) continue;
        }
        SymbolRecord* s = store.SymbolAt(n);
        s->LastPrice = l.lastPrice;
        s->LastTradeTime = l.lastTradeTime;
        s->LastTradeQty = l.lastTradeQty;
        QuoteRecord& q = *store.QuoteAt(n);
        l.quote.ScripName = q.ScripName;
        q = std::move(l.quote);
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

void SetDerivedFields(SymbolRecord& symbol, const QString& scripType, const QString& status) {
    symbol.IsActive = status == QLatin1String("A");
    symbol.SegmentCode = SegmentClass(scripType, symbol.IndustryName);
    symbol.SegmentEnabled = symbol.SegmentCode != 0;
}

QString IdOrderRefusal(std::int32_t expected, std::int32_t id) {
    return QStringLiteral("the IDs of Stock_Name must run 1 to N in Id order, but symbol %1 has ID %2")
        .arg(expected)
        .arg(id);
}

bool LoadSymbolMaster(QuoteStore& store, db::Database& masterDb, EventLog& eventLog,
                      LoadableMaster* fromDownload) {
    std::vector<LiveQuote> live = takeLiveQuotes(store);
    if (fromDownload != nullptr && fromDownload->ready) {
        LoadableMaster master = std::move(*fromDownload);
        *fromDownload = {};
        if (master.count <= 0) {
            store.RecreateEmpty();
        } else {
            if (master.takeArrays) {
                store.Adopt(master.takeArrays());
            } else {
                store.Recreate(master.count);
            }
            master.fill(store.Symbols());
            seedNames(store);
        }
    } else {
        LoadedSymbols rows;
        try {
            readMaster(masterDb, &rows);
        } catch (const LoadRefused& refused) {
            eventLog.LogEvent(QStringLiteral("Symbol master not loaded: ") % refused.why, kRed);
            return false;
        }
        if (rows.empty()) {
            store.RecreateEmpty();
        } else {
            seed(store, rows);
        }
    }
    restoreLiveQuotes(store, live);
    eventLog.LogEvent(QString::number(store.SymbolCount()) % QStringLiteral(" Stock load successfully"),
                      kBlack);
    return true;
}

QString SymbolMasterRefusal(db::Database& masterDb) {
    try {
        readMaster(masterDb, nullptr);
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
