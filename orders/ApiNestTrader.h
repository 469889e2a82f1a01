#pragma once

// The import of another trading terminal's order book. That terminal shows the trader's orders in
// a list view of its own; the import reads the list's headings and cells, finds each row's scrip
// among the trade-manager entries or in the symbol master, and appends the rows it takes to the
// order transitions table, from which the synchronisation builds order requests.
//
// The list view is reached through `ExternalOrderBook`, so the import runs the same against the
// list-view reader of another process and against a table in a test. Nothing in the program links
// a terminal by itself: the import runs only while the order pipeline has been given one.

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

namespace zentor {

class ApiDmListView;
class ApiOrderBookTransitions;
class OrderBookState;
struct TradeManagerServices;

// The terminal's order-book list: open, read, close. Rows and columns count from 1.
class ExternalOrderBook {
public:
    virtual ~ExternalOrderBook() = default;
    // Attaches the list; false when there is none (no columns, no rows are then read).
    virtual bool Open() = 0;
    virtual QStringList ColumnTexts() = 0;
    virtual std::int32_t RowCount() = 0;
    virtual QString Cell(std::int32_t row, std::int32_t column) = 0;
    virtual void Close() = 0;
};

// The order-book list view of another process, read through the list-view reader.
class ListViewOrderBook final : public ExternalOrderBook {
public:
    ListViewOrderBook(ApiDmListView& reader, std::uint32_t windowHandle)
        : reader_(reader), window_(windowHandle) {}
    bool Open() override;
    QStringList ColumnTexts() override { return columns_; }
    std::int32_t RowCount() override { return rows_; }
    QString Cell(std::int32_t row, std::int32_t column) override;
    void Close() override;

private:
    ApiDmListView& reader_;
    std::uint32_t window_;
    QStringList columns_;
    std::int32_t rows_ = 0;
};

class ApiNestTrader {
public:
    // The headings the import knows, in the order of `ExternalBookColumns`.
    enum Column : std::size_t {
        ExchangeSegment,     // "EXHG. SEG"
        UserId,              // "USERID"
        AccountId,           // "ACCOUNTID"
        OrderType,           // "ORDER TYPE"
        ProductType,         // "PRODUCT TYPE"
        BuySell,             // "BUY/SELL"
        TradingSymbol,       // "TRADING SYMBOL"
        Symbol,              // "SYMBOL"
        ExpiryDate,          // "EXPIRYDATE"
        StrikePrice,         // "STRIKE PRICE"
        OptionType,          // "OPTION TYPE"
        InstrumentName,      // "INSTRUMENTNAME"
        TotalQty,            // "TOTAL QTY"
        AveragePrice,        // "AVERAGE PRICE"
        Price,               // "PRICE" (recognised, not read)
        Status,              // "STATUS"
        RejectionReason,     // "REJECTION REASON"
        OrderNo,             // the order-number prefix followed by "ORDERNO"
        ExchangeUpdateTime,  // "EXCHANGE UPDATE TIME"
        Remarks,             // "REMARKS"
        ColumnKinds
    };

    ApiNestTrader(const TradeManagerServices& services, OrderBookState& book,
                  ApiOrderBookTransitions& transitions)
        : services_(services), book_(book), transitions_(transitions) {}

    // Module values; the match mode and the prefix are set by whoever links a terminal.
    std::array<std::int32_t, ColumnKinds> ExternalBookColumns{};
    std::int32_t ExternalBookMatchMode = 0;  // 1 matches rows by contract, else by trading symbol
    QString ExternalBookOrderNoPrefix;
    std::int32_t ExternalBookRowCount = 0;

    // Reads the terminal's rows into the transitions table. Stamp 0 (or import mode 3) empties the
    // table first and takes every row; with import mode 2 only rows whose order number is above
    // the stamp and not yet in the table. Rows resolve to a scrip only while the trade service runs
    // in live trading. Each failing step is logged and the import goes on.
    void CopyNestOrderbookTransitions(ExternalOrderBook& terminal, double stamp, std::int32_t importMode);

    // Sets the column of a known heading (compared upper-cased and trimmed); others are ignored.
    void MapNestOrderbookColumns(const QString& header, std::int32_t column);

    std::int32_t FindEntryScripByTradingSymbol(const QString& tradingSymbol) const;
    std::int32_t FindSymbolByTradingSymbol(const QString& tradingSymbol) const;
    std::int32_t FindEntryScripByContract(const QString& exchange, const QString& scripName,
                                          const QString& expiry, const QString& instrument,
                                          const QString& strike, const QString& optionType) const;
    std::int32_t FindSymbolByContract(const QString& exchange, const QString& scripName,
                                      const QString& expiry, const QString& instrument, const QString& strike,
                                      const QString& optionType) const;

private:
    QString cell(ExternalOrderBook& terminal, std::int32_t row, Column column) const;
    void takeRow(ExternalOrderBook& terminal, std::int32_t row, double stamp, std::int32_t importMode);
    void logFailure(const QString& description, int number) const;

    const TradeManagerServices& services_;
    OrderBookState& book_;
    ApiOrderBookTransitions& transitions_;
};

}  // namespace zentor
