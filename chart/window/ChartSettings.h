#pragma once

// "Charts.ini": every key of the chart settings file in one table, with the form of its value and
// the fallback of each reader, and the reader and writer that walk that table. The chart options
// window (editor of the four look sections), the chart windows, the toolbars and the period
// toolbar all name keys through `ChartsIniKey`, so a key cannot be read under one name and written
// under another, and a fallback exists once.
//
// `GetChartSettings` applies the file to one chart window: colours, widths and switches of its
// chart control, its price box and frame, and the grid-line state that the day lines, the price
// grid and the live ticks draw from.

#include <QLatin1String>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <variant>

namespace zentor {

class ChartWindow;
class DataRoot;

// The default colours of the chart options window's colour pickers (Windows RGB, red in the low
// byte). Every colour key falls back to its picker's colour, in every reader.
namespace ChartPickerColours {
inline constexpr std::int32_t cPickerChartBack = 0;
inline constexpr std::int32_t cPickerChartGradStop = 16777215;
inline constexpr std::int32_t cPickerChartText = 8454143;
inline constexpr std::int32_t cPickerPriceUp = 49152;
inline constexpr std::int32_t cPickerVolUp = 49152;
inline constexpr std::int32_t cPickerUpOutline = 49152;
inline constexpr std::int32_t cPrcGridUpText = 49152;
inline constexpr std::int32_t cPickerPriceDown = 255;
inline constexpr std::int32_t cPickerVolDown = 255;
inline constexpr std::int32_t cPickerDownOutline = 255;
inline constexpr std::int32_t cPickerLowPrice = 255;
inline constexpr std::int32_t cPrcGridDownText = 255;
inline constexpr std::int32_t cPickerToolTip = 16777152;
inline constexpr std::int32_t cPickerLastPrice = 16777215;
inline constexpr std::int32_t cPickerHighPrice = 8454016;
inline constexpr std::int32_t cPickerTrendLine = 16711680;
inline constexpr std::int32_t cPickerLTP = 16777088;
inline constexpr std::int32_t cOpenGridLine = 4210752;
inline constexpr std::int32_t cCloseGridLine = 4210752;
inline constexpr std::int32_t cHourlyLine = 4210752;
inline constexpr std::int32_t cPrcGridLine = 4210752;
inline constexpr std::int32_t cOpenGridD[5] = {4210752, 8421504, 12632256, 14737632, 16514043};
inline constexpr std::int32_t cCloseGridD[5] = {8388736, 12583104, 16711935, 16744703, 16761087};
inline constexpr std::int32_t cEuropeOpen = 6843415;
inline constexpr std::int32_t cUsOpen = 128;
inline constexpr std::int32_t cEmbossOpenPulse = 65535;
}  // namespace ChartPickerColours

namespace ChartsIniSections {
inline constexpr QLatin1String kChartColor("CHART COLOR");
inline constexpr QLatin1String kChartCandle("CHART CANDLE");
inline constexpr QLatin1String kPriceEvents("PRICE EVENTS");
inline constexpr QLatin1String kChartProperties("CHART PROPERTIES");
inline constexpr QLatin1String kToolbarPeriod("TOOLBAR PERIOD");
}  // namespace ChartsIniSections

// How a value is written and read back.
enum class ChartValueForm {
    Colour,      // decimal RGB colour; read as a whole number
    Flag,        // "1" ticked, "0" clear; non-zero reads as on
    Position,    // position in a fixed list from 0, -1 for none; a line style is one
    EntryText,   // the chosen entry's text, itself a whole number; empty for none
    Time,        // a time of day as text ("14:00:00"); read as text
    NumberText,  // a number as typed ("0.5"); read as text
    Whole,       // a whole number written by a toolbar
    Text,        // text as it is
};

// The keys, in the order the options window writes them; then the keys the options window neither
// reads nor writes; then the period toolbar's section.
enum class ChartsIniKey : std::uint8_t {
    // [CHART COLOR]
    ChartBack,
    ChartGradStop,
    ChartText,
    // [CHART CANDLE]
    PriceUp,
    PriceDown,
    VolUp,
    VolDown,
    DownOutline,
    UpOutline,
    ToolTipBottom,
    ToolTipTop,
    // [PRICE EVENTS]
    LastPrice,
    HighPrice,
    LowPrice,
    TrendLine,
    // [CHART PROPERTIES], the chart control's display
    ChartCandl2D,
    ChartVerticalAxis,
    RightDrawing,
    BarWidth,
    VolWidth,
    VolumePanel,
    CandleType,
    PriceFigure,
    CandleOutline,
    DisplayTitles,
    PanelSeperators,
    PanelBorders,
    ScrollRecord,
    VisibleRecord,
    ZoomRecord,
    YScaleDecimals,
    // [CHART PROPERTIES], the last-price line
    LTPLine,
    LTPLineType,
    LTPLineColor,
    // [CHART PROPERTIES], the lines chart windows draw over the bars
    OpenGridLine,
    OpenGridLineType,
    CloseGridLine,
    CloseGridLineType,
    HourlyLine,
    HourlyLineColorSpaced,
    HourlyLineType,
    PrcGridLine,
    PrcGridLineType,
    NoOffOpenGridLine,
    NoOffCloseGridLine,
    HourlyLineOpt,
    PrcGridLineOpt,
    PrcGridVal,
    PrcGridUpTextColor,
    PrcGridDownTextColor,
    PrcGridLinePrice,
    EuropeOpen,
    EuropeOpenTime,
    EuropeOpenColor,
    EuropeOpenType,
    UsOpen,
    UsOpenTime,
    UsOpenColor,
    UsOpenType,
    EmbossOpenLine,
    EmbossOpenColor,
    EmbossOpenType,
    OpenGridColor,
    CloseGridColor,
    HourlyLineColor,
    PrcGridLineColor,
    OpenGrid1Color,
    OpenGrid2Color,
    OpenGrid3Color,
    OpenGrid4Color,
    OpenGrid5Color,
    CloseGrid1Color,
    CloseGrid2Color,
    CloseGrid3Color,
    CloseGrid4Color,
    CloseGrid5Color,
    // [CHART PROPERTIES], keys the options window leaves alone
    ChartType,
    PriceStyle,
    Grid,
    GridLine,
    // [TOOLBAR PERIOD]
    ToolBarChartIntravel,
    ToolBarChartPeriod,
    ToolBarChartPeriodName,
    ToolBarChartPeriodImg,
    Count_
};
inline constexpr std::size_t kChartsIniKeyCount = static_cast<std::size_t>(ChartsIniKey::Count_);

// A fallback: a whole number, a text, or none. For a reader, none means it does not read the key;
// for the options window's built-in defaults, none means the control is left as it is.
struct ChartFallback {
    enum class Kind : std::uint8_t { None, Number, Text };
    Kind kind = Kind::None;
    std::int32_t number = 0;
    const char* text = "";
    bool present() const { return kind != Kind::None; }
};

// Who reads: the options window's load, or everyone else (chart windows, toolbars, period toolbar).
enum class ChartsIniReader : std::uint8_t { Dialog, Chart };

struct ChartsIniEntry {
    ChartsIniKey id;
    QLatin1String section;
    const char* name;
    ChartValueForm form;
    ChartFallback preset;  // what the options window's "&Default" puts in its control
    ChartFallback dialog;  // the options window's fallback when it loads; none: not its key
    ChartFallback chart;   // the fallback of every other reader; none: no other reader
};

// The table, indexed by `ChartsIniKey`.
const std::array<ChartsIniEntry, kChartsIniKeyCount>& chartsIniTable();
const ChartsIniEntry& chartsIniEntry(ChartsIniKey key);
// The key of a name (matched without regard to case); nothing for a name the file does not know.
std::optional<ChartsIniKey> chartsIniKeyByName(QLatin1String section, const QString& name);

// One value as a control holds it: a whole number, a text, or nothing (a list showing no entry;
// written as an empty value, which every reader takes as missing).
using ChartValue = std::variant<std::monostate, std::int32_t, QString>;
using ChartValues = std::array<ChartValue, kChartsIniKeyCount>;

// The file "settings/Charts.ini" of one data root. Nothing is cached: each read sees the file as it
// stands, each write goes to the file at once. Reads never fail; a missing file, key or empty value
// gives the reader's fallback, and an integer read from a text without a leading number gives 0.
class ChartsIni {
public:
    explicit ChartsIni(const DataRoot& root);
    explicit ChartsIni(QString filePath) : path_(std::move(filePath)) {}

    const QString& path() const { return path_; }

    // A whole-number key (colour, flag, position, entry text, whole) with the reader's fallback.
    std::int32_t readInt(ChartsIniKey key, ChartsIniReader reader = ChartsIniReader::Chart) const;
    // A text key (time, number text, text) with the reader's fallback.
    QString readText(ChartsIniKey key, ChartsIniReader reader = ChartsIniReader::Chart) const;
    // A key in its form: a whole number or a text. Nothing when the reader does not read the key.
    ChartValue read(ChartsIniKey key, ChartsIniReader reader) const;

    // Writes one value; nothing writes an empty value. The settings folder is made when missing.
    // False when the value could not be written.
    bool write(ChartsIniKey key, const ChartValue& value) const;

    // Every key the reader reads; the others hold nothing.
    ChartValues load(ChartsIniReader reader) const;
    // Every key of the options window, in the table's order. False when a write failed; the
    // writes after it still happen.
    bool saveDialogKeys(const ChartValues& values) const;
    // The options window's built-in defaults; a key the defaults leave alone holds nothing.
    static ChartValues presets();

private:
    QString path_;
};

// Applies "Charts.ini" to the window: chart colours, outlines, tooltip, series colours and widths,
// switches, candle type, 3D style, grid, scale alignment, price box and frame, the grid-line state
// and the exchange with the chart's own grid properties; then redraws. Each assignment is guarded
// alone: a failure is written to the event log as "Chart>>GetChartSettings: " and its description,
// and the next assignment runs.
void GetChartSettings(ChartWindow& window);

}  // namespace zentor
