#pragma once

// The market watch's once-a-second refresh, without widgets: from what the grid shows of each row
// and the quote store it works out the cell texts and colours to paint, the price flashes, the day
// high/low marks, the change pictures, the trade-manager marks of the "ID" cell and the points of
// the two breadth charts, and it writes each changing symbol's band position and band colour back
// into the quote store.
//
// A pass works from a snapshot of the grid's rows taken before it starts and returns what to paint;
// nothing of the window runs in between, so menu handlers and other timers can never change the
// grid under a pass. The window applies each row's update to the row that still holds the same
// symbol number (a row deleted or moved meanwhile is simply not painted). A pass started while one
// is running returns without doing anything.

#include "platform/DateTime.h"

#include <QString>
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace zentor {

class Clock;
class QuoteStore;
class TradeManagerState;
struct QuoteRecord;
struct RobotSettings;

namespace MarketWatchColumns {
inline constexpr int Id = 0;
inline constexpr int GroupId = 1;
inline constexpr int Exchange = 2;
inline constexpr int ExpDate = 3;
inline constexpr int Symbol = 4;
inline constexpr int StrikePrice = 5;
inline constexpr int OptionType = 6;
inline constexpr int Price = 7;
inline constexpr int Atr = 8;
inline constexpr int ChangePct = 9;
inline constexpr int ChangeRs = 10;
inline constexpr int Open = 11;
inline constexpr int Low = 12;
inline constexpr int BandPos = 13;
inline constexpr int High = 14;
inline constexpr int PrevClose = 15;
inline constexpr int TradeQty = 16;
inline constexpr int TradeValue = 17;
inline constexpr int Time = 18;
inline constexpr int OIPercent = 19;
inline constexpr int OI = 20;
inline constexpr int OIPrev = 21;
inline constexpr int Count = 22;
}  // namespace MarketWatchColumns

// The window's colour variables (bgcHigh, bgcLow, bgcDayHigh, bgcDayLow), OLE colours.
struct MarketWatchColours {
    std::int32_t High = 32768;     // a rise: green
    std::int32_t Low = 33023;      // a fall: orange
    std::int32_t DayHigh = 32768;  // a new day high
    std::int32_t DayLow = 255;     // a new day low: red
};

// How a cell colour changes. Set carries the OLE colour (0 = the grid's default colour).
enum class ColourChange {
    Keep,            // leave as it is
    Set,             // the value given
    GridBackColour,  // the grid's own back colour
    SystemGrayText,  // the system's grey-text colour
};

struct CellColour {
    ColourChange change = ColourChange::Keep;
    std::int32_t value = 0;

    static CellColour keep() { return {}; }
    static CellColour set(std::int32_t colour) { return {ColourChange::Set, colour}; }
    bool operator==(const CellColour&) const = default;
};

// The picture of the "%" and "Chg" cells by the sign of the day's change (Image_High, Image_Low,
// Image_Emt), shown right-centre (alignment 7).
enum class ChangePicture { High, Low, Empty };
inline constexpr std::int32_t kPictureAlignRightCentre = 7;

// What the grid shows of one row before the pass.
struct WatchRowSnapshot {
    QString IdText;                  // column 0
    QString PriceText;               // column 7
    QString AtrText;                 // column 8
    QString LowText;                 // column 12
    QString HighText;                // column 14
    QString TradeQtyText;            // column 16
    QString TimeText;                // column 18
    std::int32_t ChangePctFore = 0;  // fore colour of column 9
};

// What to paint on one row.
struct WatchRowUpdate {
    std::int32_t Row = 0;           // grid row (1 = the first data row)
    std::int32_t SymbolNumber = 0;  // read from column 0; the window paints only a row that still holds it
    bool Changed = false;           // false: only the two back colours below apply
    CellColour PriceBack;           // column 7
    CellColour AtrBack;             // column 8
    CellColour LowBack;             // column 12
    CellColour HighBack;            // column 14
    CellColour BandPosBack;         // column 13
    // Texts of columns 7 to 21 (index = column); columns below 7 stay as they are. Empty
    // optionals are not written (a column whose value could not be read).
    std::array<std::optional<QString>, MarketWatchColumns::Count> Texts{};
    // Columns 9 and 10 together: picture, fore colour and right-centre alignment; none: unchanged.
    std::optional<ChangePicture> Picture;
    std::int32_t PictureFore = 0;
    CellColour IdBack;  // column 0
    CellColour IdFore;
};

// One point of the two breadth charts.
struct BreadthPoint {
    dt::OleDate ServerClock = 0;  // the window turns it into the chart's stamp (GetJDate)
    std::int32_t Advances = 0;    // "ADV.close"
    std::int32_t Declines = 0;    // "DEC.close"
    double PositiveWeight = 0;    // "PosWeight.close"
    double NegativeWeight = 0;    // "NegWeight.close"
    double Total = 0;             // "AVG.close": the plain sum of the change percentages
};

// The result of one pass.
struct RefreshPassResult {
    bool Ran = false;                  // false: halted, disconnected, busy or no current row
    bool DisableRowMenus = false;      // no data row is current: disable the three row menu items
    std::vector<WatchRowUpdate> Rows;  // rows to paint (also unchanged rows: their flashes end)
    std::optional<BreadthPoint> Breadth;
};

// The state of the feed and the window a pass looks at.
struct RefreshInputs {
    bool AppHalted = false;
    bool IsBroadcastConnected = false;
    std::int32_t CurrentRow = 0;  // the grid's current row; below 1 = none
    bool ShowAdvDec = false;      // mnuAdvDec is checked
    dt::OleDate ServerClock = 0;
};

class MarketWatchRules {
public:
    struct Services {
        QuoteStore& quotes;
        const TradeManagerState& tradeManager;
        const RobotSettings& robotSettings;  // [ALERT COLORS] "StartRobot", "StopRobot", "OpenRobot"
        const Clock& clock;                  // its monotonic time paces the breadth points
    };

    explicit MarketWatchRules(Services services, MarketWatchColours colours = {})
        : s_(services), colours_(colours) {}
    MarketWatchRules(const MarketWatchRules&) = delete;
    MarketWatchRules& operator=(const MarketWatchRules&) = delete;

    // One refresh pass over the rows (rows[0] is grid row 1).
    RefreshPassResult RefreshPass(const RefreshInputs& inputs, const std::vector<WatchRowSnapshot>& rows);

    // FrmMarketWatch.GetTradeManagerID: the lowest in-use entry that holds the symbol; 0 for none.
    std::int32_t GetTradeManagerID(std::int32_t symbolNumber) const;

    // When the next breadth point is due, on the clock's monotonic time (so that midnight does not
    // stop the points); 0 before the first point, which is due at once.
    std::chrono::milliseconds BreadthDeadline() const { return breadthDeadline_; }
    const MarketWatchColours& Colours() const { return colours_; }

    // ---- The pure rules, also used by tests.
    // The band colour of a band position.
    static std::int32_t BandColorFor(double bandPos);
    // The band position of a price in the day's range; none when high equals low.
    static std::optional<double> BandPosition(double lastPrice, double dayLow, double dayHigh);
    // Column 18: the last six digits of yyyymmddhhmmss as "hh:mm:ss".
    static QString TimeText(double lastTradeTime);
    // Column 17: volume x average price / 10,000,000 as "###,##0.00"; "0" when the price is not
    // above 0.
    static QString TradeValueText(std::int32_t volume, double avgTradePrice);
    // "####0.00" (also "########0.00"): two decimals, at least one whole digit.
    static QString FixedText(double value);
    // The number a cell's text starts with (an empty cell counts as 0).
    static double CellNumber(const QString& text);

private:
    void paintRow(const WatchRowSnapshot& row, std::int32_t symbol, WatchRowUpdate& update);
    bool breadthDue() const;
    void markTradeManager(std::int32_t symbol, WatchRowUpdate& update) const;

    Services s_;
    MarketWatchColours colours_;
    std::chrono::milliseconds breadthDeadline_{0};
    bool busy_ = false;
};

}  // namespace zentor
