/*
 * Turns the rows of another terminal's order list into records of the order transitions table. An
 * import opens the list, learns which column holds which heading, then takes the rows one by one:
 * filter by order number, resolve the scrip, append a record. Column positions live in
 * `ExternalBookColumns`, so headings must be mapped before a cell is read. A scrip is looked for
 * among the trade-manager entries first and in the symbol master after that. Failures are caught
 * around the opening and around each row, so one bad row costs only itself.
 */
#include "orders/ApiNestTrader.h"

#include "base/ApiDmListView.h"
#include "base/ClsErrorLogs.h"
#include "marketdata/QuoteStore.h"
#include "orders/OrderBook.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "trademanager/TradeManagerEntry.h"
#include "trademanager/TradeManagerPorts.h"
#include "trademanager/TradeManagerServices.h"

namespace zentor {

namespace {

QString key(const QString& text) { return text.trimmed().toUpper(); }

// The number a cell starts with; a cell that does not start with one reads 0.
double cellNumber(const QString& text) { return basic::leadingNumber(text); }

// A price as the terminal's text would give it back: at most 15 significant digits.
double normalised(double value) { return basic::leadingNumber(basic::numberToText(value)); }

// Compares a stored contract with a wanted one. Strikes compare as numbers, so "17500.00" equals
// "17500", and an empty strike equals "0". The other parts compare as text without regard to case,
// and must all agree.
bool sameContract(const QString& exchange, const QString& scripName, const QString& strike,
                  const QString& instrument, const QString& expiry, const QString& optionType,
                  const QString& wantExchange, const QString& wantScrip, const QString& wantExpiry,
                  const QString& wantInstrument, const QString& wantStrike, const QString& wantOption) {
    return exchange.toUpper() == key(wantExchange) && scripName.toUpper() == key(wantScrip) &&
           cellNumber(strike) == cellNumber(wantStrike) && key(instrument) == key(wantInstrument) &&
           key(expiry) == key(wantExpiry) && key(optionType) == key(wantOption);
}

}  // namespace

// Columns and rows are cleared before the attach, so a failed attach leaves an empty list and not
// the one read last time.
bool ListViewOrderBook::Open() {
    columns_.clear();
    rows_ = 0;
    reader_.OpenListViewProcess(window_);
    ListViewInfo info;
    info.windowHandle = window_;
    if (!reader_.AttachListView(info)) return false;
    columns_ = info.columnTexts;
    rows_ = info.itemCount;
    return true;
}

QString ListViewOrderBook::Cell(std::int32_t row, std::int32_t column) {
    return reader_.GetListViewItemText(row, column);
}

void ListViewOrderBook::Close() { reader_.FreeListViewProcess(); }

// The position of a text in `kHeaders` is its `Column` value, so the table and the enum must keep
// the same order: "USERID" is at index 1, which is `UserId`.
void ApiNestTrader::MapNestOrderbookColumns(const QString& header, std::int32_t column) {
    static constexpr std::array<const char*, ColumnKinds> kHeaders = {
        "EXHG. SEG",   "USERID",           "ACCOUNTID", "ORDER TYPE",           "PRODUCT TYPE",
        "BUY/SELL",    "TRADING SYMBOL",   "SYMBOL",    "EXPIRYDATE",           "STRIKE PRICE",
        "OPTION TYPE", "INSTRUMENTNAME",   "TOTAL QTY", "AVERAGE PRICE",        "PRICE",
        "STATUS",      "REJECTION REASON", nullptr,     "EXCHANGE UPDATE TIME", "REMARKS"};
    const QString text = key(header);
    // The order-number heading depends on a prefix set at run time, which is why its place in the
    // table is null. With the prefix "abc " the heading looked for is "ABCORDERNO".
    if (text == key(ExternalBookOrderNoPrefix) + QStringLiteral("ORDERNO")) {
        ExternalBookColumns[OrderNo] = column;
        return;
    }
    for (std::size_t i = 0; i < kHeaders.size(); ++i) {
        if (kHeaders[i] && text == QLatin1String(kHeaders[i])) {
            ExternalBookColumns[i] = column;
            return;
        }
    }
}

QString ApiNestTrader::cell(ExternalOrderBook& terminal, std::int32_t row, Column column) const {
    // Columns count from 1, so the initial 0 means that the heading was not found.
    const std::int32_t c = ExternalBookColumns[column];
    // A heading the list does not have reads as an empty cell.
    return c > 0 ? terminal.Cell(row, c) : QString();
}

void ApiNestTrader::logFailure(const QString& description, int number) const {
    services_.errorLogs.LogFailure(services_.clock, QStringLiteral("CopyNestOrderbookTransitions : "),
                                   description, number);
}

void ApiNestTrader::CopyNestOrderbookTransitions(ExternalOrderBook& terminal, double stamp,
                                                 std::int32_t importMode) {
    std::int32_t rows = 0;
    try {
        // When the list does not open or a heading fails, `rows` stays 0: the row loop does
        // nothing, while the close and the row count below still run.
        if (terminal.Open()) {
            const QStringList columns = terminal.ColumnTexts();
            for (qsizetype i = 0; i < columns.size(); ++i)
                MapNestOrderbookColumns(columns[i], static_cast<std::int32_t>(i + 1));
            rows = terminal.RowCount();
        }
    } catch (const BasicError& error) {
        logFailure(error.description(), error.number());
    }
    // One blank element stays at index 0, so the first row taken lands at index 1.
    if (stamp == 0 || importMode == 3) book_.OrderTransitions.assign(1, OrderTransition{});
    for (std::int32_t row = 1; row <= rows; ++row) {
        // The record is appended as the last act of `takeRow`, so a row that fails half way leaves
        // nothing in the table.
        try {
            takeRow(terminal, row, stamp, importMode);
        } catch (const BasicError& error) {
            logFailure(error.description(), error.number());
        }
    }
    terminal.Close();
    // Compared before the stored count is replaced: a refresh is asked for only when the list has
    // grown, for example from 4 rows to 5.
    if (rows > ExternalBookRowCount) services_.state.TradeViewRefreshRequest = true;
    ExternalBookRowCount = rows;
    services_.statusBar.SetPanelText(9, QStringLiteral(" ") + QString::number(rows));
}

void ApiNestTrader::takeRow(ExternalOrderBook& terminal, std::int32_t row, double stamp,
                            std::int32_t importMode) {
    const QString orderNoText = cell(terminal, row, OrderNo).toUpper();
    // With stamp 100, order 100 is passed over and order 101 is taken unless the table has it
    // already. A stamp above 0 with an import mode other than 2 or 3 takes no rows.
    if (stamp > 0 && importMode == 2) {
        const double rowNo = cellNumber(orderNoText);
        if (rowNo <= stamp || transitions_.OrderTransitionExists(rowNo)) return;
    } else if (!(stamp == 0 || importMode == 3)) {
        return;
    }
    // Rows become requests only for a live session: a paper run must not adopt the broker's orders.
    const TradeManagerState& state = services_.state;
    // The table has been emptied by now if that was asked for, so a full import outside live
    // trading leaves just the blank element.
    if (!state.TradeServiceOn || state.TradingState != TradingStates::Live) return;

    std::int32_t scrip = 0;
    QString tradingSymbol;
    const QString status = cell(terminal, row, Status).toUpper();
    if (ExternalBookMatchMode == 1) {
        const QString scripName = cell(terminal, row, Symbol).toUpper();
        QString expiry = cell(terminal, row, ExpiryDate).toUpper();
        const QString exchange = cell(terminal, row, ExchangeSegment).toUpper();
        const QString instrument = cell(terminal, row, InstrumentName).toUpper();
        QString strike = cell(terminal, row, StrikePrice);
        QString option = cell(terminal, row, OptionType);
        // Empty cells get the placeholders "-" and "0", so the lookups match a contract whose
        // stored expiry or option type is "-".
        if (option.isEmpty()) option = QStringLiteral("-");
        if (expiry.isEmpty()) expiry = QStringLiteral("-");
        if (strike.isEmpty()) strike = QStringLiteral("0");
        scrip = FindEntryScripByContract(exchange, scripName, expiry, instrument, strike, option);
        if (scrip == 0) scrip = FindSymbolByContract(exchange, scripName, expiry, instrument, strike, option);
        // Matching by contract does not read the terminal's trading symbol; the record takes it
        // from the symbol master.
        if (const SymbolRecord* symbol = services_.quotes.SymbolAt(scrip))
            tradingSymbol = symbol->TradingSymbol;
    } else {
        tradingSymbol = cell(terminal, row, TradingSymbol);
        scrip = FindEntryScripByTradingSymbol(tradingSymbol);
        if (scrip == 0) scrip = FindSymbolByTradingSymbol(tradingSymbol);
    }
    const SymbolRecord* symbol = services_.quotes.SymbolAt(scrip);
    // A row whose scrip is not found is dropped without a log line.
    if (scrip <= 0 || !symbol) return;

    OrderTransition t;
    // The contract's fields come from the symbol master and not from the cells, so a record has
    // the same spelling however the terminal writes it. The order's own fields are read from the
    // row below.
    t.Exchange = symbol->Exchange;
    t.ScripName = symbol->ScripName;
    t.Expiry = symbol->Expiry;
    t.InstName = symbol->InstrumentType;
    t.OptionType = symbol->OptionType;
    t.StrikePrice = symbol->StrikePrice;
    t.ScripID = scrip;
    t.RecordNo = book_.transitionUpperBound() + 1;
    t.SymbolNo = scrip;
    t.Status = status;
    t.TradingSymbol = tradingSymbol;
    t.UserId = cell(terminal, row, UserId);
    t.AccountId = cell(terminal, row, AccountId);
    t.OrderType = cell(terminal, row, OrderType);
    t.ProductType = cell(terminal, row, ProductType);
    t.BuySell = cell(terminal, row, BuySell);
    t.TotalQty = basic::toInt32(cellNumber(cell(terminal, row, TotalQty)));
    // Cuts off binary noise: 0.30000000000000004 becomes 0.3.
    t.AveragePrice = normalised(cellNumber(cell(terminal, row, AveragePrice)));
    t.RejectionReason = cell(terminal, row, RejectionReason);
    t.OrderNo = cellNumber(orderNoText);
    t.ExchangeUpdateTime = cell(terminal, row, ExchangeUpdateTime);
    t.Remarks = cell(terminal, row, Remarks);
    t.Price = t.AveragePrice;
    t.Listed = true;
    book_.OrderTransitions.push_back(std::move(t));
}

// The first entry in use with that symbol wins; 0 means none, and sends the caller on to the
// symbol master.
std::int32_t ApiNestTrader::FindEntryScripByTradingSymbol(const QString& tradingSymbol) const {
    const QString wanted = key(tradingSymbol);
    const TradeManagerState& state = services_.state;
    for (std::int32_t i = 1; i <= state.upperBound(); ++i) {
        const TradeManagerEntry& e = state.at(i);
        if (e.InUse && e.TradingSymbol.toUpper() == wanted) return e.ScripID;
    }
    return 0;
}

// The scrip id returned is the record's own number in the symbol master, counted from 1, which
// `takeRow` hands back to `SymbolAt`.
std::int32_t ApiNestTrader::FindSymbolByTradingSymbol(const QString& tradingSymbol) const {
    const QString wanted = key(tradingSymbol);
    for (std::int32_t n = 1; n <= services_.quotes.SymbolCount(); ++n) {
        if (services_.quotes.SymbolAt(n)->TradingSymbol.toUpper() == wanted) return n;
    }
    return 0;
}

// Gives the entry's `ScripID`, not its index in the trade manager. Entries not in use are passed
// over, whatever contract they still name.
std::int32_t ApiNestTrader::FindEntryScripByContract(const QString& exchange, const QString& scripName,
                                                     const QString& expiry, const QString& instrument,
                                                     const QString& strike, const QString& optionType) const {
    const TradeManagerState& state = services_.state;
    for (std::int32_t i = 1; i <= state.upperBound(); ++i) {
        const TradeManagerEntry& e = state.at(i);
        if (e.InUse &&
            sameContract(e.Exchange, e.ScripName, e.StrikePrice, e.InstName, e.Expiry, e.OptionType, exchange,
                         scripName, expiry, instrument, strike, optionType))
            return e.ScripID;
    }
    return 0;
}

// Runs through the whole symbol master for a row that matches nothing, which is why the shorter
// list of entries is asked first.
std::int32_t ApiNestTrader::FindSymbolByContract(const QString& exchange, const QString& scripName,
                                                 const QString& expiry, const QString& instrument,
                                                 const QString& strike, const QString& optionType) const {
    for (std::int32_t n = 1; n <= services_.quotes.SymbolCount(); ++n) {
        const SymbolRecord& s = *services_.quotes.SymbolAt(n);
        if (sameContract(s.Exchange, s.ScripName, s.StrikePrice, s.InstrumentType, s.Expiry, s.OptionType,
                         exchange, scripName, expiry, instrument, strike, optionType))
            return n;
    }
    return 0;
}

}  // namespace zentor
