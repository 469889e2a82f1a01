#pragma once

// The commands of the trade-manager window without its widgets: the manual order bar for a row
// (buy, sell, exit, average), bulk orders, square-off of one or all positions, cancelling and
// deleting orders, and starting or stopping robot trading per entry or for all entries. They read
// what the window shows through `TradeGridReader` and ask the trader through `TradeCommandHost`;
// orders go to the order pipeline only (never to a broker). Everything runs on the user-interface
// thread.

#include <QString>
#include <QStringList>
#include <cstdint>

namespace zentor {

class OrderPipeline;
struct TradeManagerServices;
struct TradeManagerEntry;

// Tab keys of the window, as the commands test them.
namespace TradeTabKeys {
inline const QString StockManager = QStringLiteral("StockManager");
inline const QString OrderBook = QStringLiteral("OrderBook");
inline const QString NetPositions = QStringLiteral("NetPositions");
inline const QString PLReports = QStringLiteral("PLReports");
inline const QString Basic = QStringLiteral("Basic");
inline const QString Advance = QStringLiteral("Advance");
}  // namespace TradeTabKeys

// Grid columns the commands and the mouse actions read.
namespace TradeGridColumns {
inline constexpr int EntryNo = 0;       // "No": the entry's number (stock manager)
inline constexpr int Code = 1;          // "Code": the row's scrip number
inline constexpr int ScripName = 2;     // "Scrip Name"
inline constexpr int PositionSide = 8;  // net positions: "Buy/Sell"
inline constexpr int Strategy = 15;     // stock manager "Basic": "Strategy"
inline constexpr int Button1 = 17;      // BUY (stock manager) / opposite side (net positions)
inline constexpr int Button2 = 18;      // SELL (stock manager) / AVG (net positions)
inline constexpr int Button3 = 19;      // Start/Stop (stock manager) / EXIT (net positions)
}  // namespace TradeGridColumns

// The order bar's modes (`OrderBarMode`).
namespace OrderBarModes {
inline constexpr std::int32_t NewOrder = 0;
inline constexpr std::int32_t ExitOrder = 1;
inline constexpr std::int32_t AverageOrder = 2;
inline constexpr std::int32_t ModifyOrder = 3;
}  // namespace OrderBarModes

// Colours of the robot commands' event-log lines.
namespace RobotCommandColours {
inline constexpr std::uint32_t Started = 65280;  // green
inline constexpr std::uint32_t Stopped = 255;    // red
}  // namespace RobotCommandColours

// What the commands read of the window: its tabs and its grid, afresh on every command.
class TradeGridReader {
public:
    virtual ~TradeGridReader() = default;
    virtual QString SelectedTab() const = 0;
    virtual QString SelectedSubTab() const = 0;
    virtual int Rows() const = 0;        // the header row included
    virtual int CurrentRow() const = 0;  // 0 or less: no current row
    virtual QString Text(int row, int col) const = 0;
};

// What the commands need of the window and its neighbours.
class TradeCommandHost {
public:
    enum class Icon { Question, Information, Warning };
    virtual ~TradeCommandHost() = default;
    // A Yes/No message box; true on Yes. `defaultNo` puts the default on No.
    virtual bool Confirm(const QString& text, const QString& title, Icon icon, bool defaultNo = false) = 0;
    // The unexpected failure of a command: description as the text, the critical-error icon and
    // the error number as the title.
    virtual void ShowCommandError(const QString& description, int number) = 0;
    // FrmOrderEntry.RequestOrder with the window's name as parent (modes 0 to 2).
    virtual void RequestOrder(std::int32_t scripId, const QString& side, std::int32_t mode) = 0;
    // The reload a click on the selected tab does (tbsTradeManager.Click).
    virtual void ReloadCurrentView() = 0;
};

class TradeCommands {
public:
    TradeCommands(const TradeManagerServices& services, OrderPipeline& orders, const TradeGridReader& grid,
                  TradeCommandHost& host);

    // "BUY" <-> "SELL"; anything else gives the empty text.
    static QString OppositeSide(const QString& side);
    // A cell's number as the commands read it: its leading whole number, 0 for none.
    static std::int32_t CellNumber(const QString& text);

    // The order bar for a scrip (FrmTradeManager.RequestNewOrder / RequestExitOrder /
    // RequestAverageOrder).
    void RequestNewOrder(std::int32_t scripId, const QString& side);
    void RequestExitOrder(std::int32_t scripId, const QString& side);
    void RequestAverageOrder(std::int32_t scripId, const QString& side);

    // Menu commands. Each reads the current row itself; refusals are silent.
    void BuyOrder() { barForCurrentRow(QStringLiteral("BUY")); }    // mnuBuyOrder, mnuBuyOrder1, F1
    void SellOrder() { barForCurrentRow(QStringLiteral("SELL")); }  // mnuSellOrder, mnuSellOrder1, F2
    void AverageOrder();                                            // mnuPlaceOrders, F6
    void BulkOrder(const QString& side);       // mnuBuyBulkOrder / mnuSellBulkOrder: needs a current row
    void PlaceBulkOrder(const QString& side);  // FrmTradeManager.PlaceBulkOrder
    void SquareOff();                          // mnuSquareOff
    void SquareOffAll();                       // mnuSquareOffAll, F12
    void CancelPendingOrders();                // mnuCancelALLOrder, Ctrl+C
    void DeleteAllOrders();                    // mnuDeleteALL, Ctrl+D
    void StartRobot();                         // mnuStartRobotrade, Ctrl+S
    void StopRobot();                          // mnuStopRobotrade, Shift+S
    void StartAll() { setAll(true); }          // mnuStartALL, F9
    void StopAll() { setAll(false); }          // mnuStopALL, F10

    // The report title of a tab ("Trade Manager", "Order Book", "PL Report"); empty: no report.
    static QString ReportTitle(const QString& tabKey);

    // The menu states the robot commands switch (both start enabled).
    bool StartAllEnabled() const { return startAllEnabled_; }
    bool StopAllEnabled() const { return stopAllEnabled_; }
    void EnableStartAll() { startAllEnabled_ = true; }

    // The entry of a stock-manager row (column 0), or null when the number is no entry's slot.
    TradeManagerEntry* RowEntry(int row) const;
    // Entries in use that hold an open position, as "SYMBOL SIDE QTY" texts.
    QStringList OpenPositionTexts() const;

private:
    // Delete All Orders may not run now: the trader is told why, and true.
    bool deleteAllRefused();
    void barForCurrentRow(const QString& side);
    void setRobot(bool on);
    void setAll(bool on);
    template <typename F>
    void trapped(F&& body);

    const TradeManagerServices& services_;
    OrderPipeline& orders_;
    const TradeGridReader& grid_;
    TradeCommandHost& host_;
    bool startAllEnabled_ = true;
    bool stopAllEnabled_ = true;
};

}  // namespace zentor
