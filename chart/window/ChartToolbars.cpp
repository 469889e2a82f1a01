/*
 * Turns toolbar clicks and colour picks into changes to the active chart, the stored settings and
 * the button faces. ButtonClick notes how the close series is drawn before anything changes, runs
 * the branch for the key, then compares old and new drawing to decide on a rebuild. The rebuild is
 * only requested here, through the window's ReqChartReLoading flag. Drop-down picks go through
 * chooseChartType, which leaves the type alone while a robot holds the chart. A palette press goes
 * from pixel to index to colour, and from there to the chart, the settings and the pen box.
 */
#include "chart/window/ChartToolbars.h"

#include "base/EventLog.h"
#include "chart/control/ZentorChartX.h"
#include "chart/window/ChartSettings.h"
#include "chart/window/ChartTimer.h"
#include "chart/window/ChartWindow.h"
#include "settings_store/MdlINIReader.h"

#include <QDir>
#include <array>
#include <cmath>
#include <exception>

namespace zentor {

namespace {

// Only exceptions derived from std::exception are swallowed, and the rest of the failing step is
// lost. A null pointer is not caught this way, so callers must test the window before they use it.
template <typename F>
void trapped(F&& step) {
    try {
        step();
    } catch (const std::exception&) {
        // Each step of a toolbar goes on with the next one.
    }
}

void logFailure(EventLog& log, const QString& text) { log.LogEvent(text, 0); }

}  // namespace

// ---- Chart toolbar

namespace ChartToolbarTable {

namespace {
// The order is the button position: ScrollEndOfCandle at index 17 is position 18, which
// kScrollButton names. Inserting a row means moving those position constants and kButtonCount too.
constexpr std::array<Button, kButtonCount> kButtons = {{
    {"ChartType", "", 9},
    {"", "", 0},
    {"CandleChart", "Candle Chart", 9},
    {"BarChart", "Bar Chart", 8},
    {"LineChart", "Line Chart", 7},
    {"CandleWithVolume", "Candle With Volume", 19},
    {"HLCandleWithVolume", "H/L Candle With Volume", 20},
    {"CandleRetracementWithVolume", "Candle Retracement With Volume", 21},
    {"", "", 0},
    {"ChartMoveLeft", "Move Left", 1},
    {"AllChart", "Show All", 2},
    {"ChartMoveRight", "Move Right", 3},
    {"", "", 0},
    {"ZoomIn", "Chart Zoom In", 4},
    {"ZoomOut", "Chart Zoom Out", 5},
    {"ZoonArea", "Chart Zoom Area", 6},
    {"", "", 0},
    {"ScrollEndOfCandle", "Scroll automatically the chart to the end tick ", 17},
    {"ChartYSpace", "Shift end of the chart from right border", 14},
    {"ShiftXYScale", "Time scale (X) and Price scale (Y) shifting", 18},
}};

constexpr std::array<ChartTypeFace, 4> kChartTypes = {{
    {1, 9, "Normal Candle", "Normal Candle", "Candle", "Candle"},
    {2, 15, "Heikin-Ashi", "Heikin-Ashi Candel", "HeikinAshi", "Heikin-Ashi"},
    {3, 15, "Heikin-Ashi IntraDay", "Heikin-Ashi candel for day basis", "HeikinAshiPro", "Heikin-Ashi Pro"},
    {4, 12, "Renko", "Renko Pro", "Renko", "Renko Pro"},
}};
}  // namespace

std::span<const Button> buttons() { return kButtons; }
std::span<const ChartTypeFace> chartTypes() { return kChartTypes; }

// The result refers to the static table, so it stays valid for the whole run. Type 9, for example,
// finds no row and gives the Normal Candle face.
const ChartTypeFace& chartTypeFace(std::int32_t type) {
    for (const ChartTypeFace& face : kChartTypes)
        if (face.type == type) return face;
    return kChartTypes[0];
}

}  // namespace ChartToolbarTable

namespace {

// The price drawings of the chart toolbar: the series type of the four price series it sets and
// the settings it writes. The three volume styles keep the drawing unless the chart draws a line.
struct PriceDrawing {
    const char* key;
    std::int32_t priceStyle;
    bool volume;
};
constexpr PriceDrawing kPriceDrawings[] = {
    {"CandleChart", 0, false},     {"BarChart", 0, false},           {"LineChart", 0, false},
    {"CandleWithVolume", 7, true}, {"HLCandleWithVolume", 5, true}, {"CandleRetracementWithVolume", 6, true},
};

constexpr const char* kPriceSuffixes[] = {".open", ".high", ".low", ".close"};

// The four series are named by the symbol and a suffix, so a symbol "X" changes X.open, X.high,
// X.low and X.close. The volume series keeps its type.
void setPriceSeries(ZentorChartX& chart, const QString& symbol, int type) {
    for (const char* suffix : kPriceSuffixes) chart.setSeriesType(symbol + QLatin1String(suffix), type);
}

}  // namespace

// A failed write is logged and not passed back, so the caller goes on and the chart can show a
// setting that the file does not hold.
void ChartToolbarRules::store(ChartsIniKey key, std::int32_t value) {
    if (!ChartsIni(services_.root).write(key, ChartValue{value}))
        logFailure(services_.eventLog, QStringLiteral("Chart toolbar: \"") +
                                           QLatin1String(chartsIniEntry(key).name) +
                                           QStringLiteral("\" could not be stored in Charts.ini."));
}

// The tag takes face.type and not the argument, so an unknown type leaves tag 1 together with the
// matching image and tooltip.
void ChartToolbarRules::setFace(std::int32_t type, bool loadTips) {
    const ChartToolbarTable::ChartTypeFace& face = ChartToolbarTable::chartTypeFace(type);
    faces.chartType = face.type;
    faces.chartTypeImage = face.image;
    faces.chartTypeToolTip = QString::fromLatin1(loadTips ? face.loadToolTip : face.setToolTip);
}

void ChartToolbarRules::Load() {
    const std::int32_t type =
        MdlINIReader::ReadIniInt(QStringLiteral("CHART PROPERTIES"), QStringLiteral("ChartType"), ChartsIni(services_.root).path(), 1);
    setFace(type, true);
}

void ChartToolbarRules::SetChartTypeButton(std::int32_t type) { setFace(type, false); }

// Window and chart are null together, because the chart is a member of the window. Most branches
// reach them through onChart; the face changes and stores outside it also happen with no chart
// open.
void ChartToolbarRules::ButtonClick(const QString& key) {
    using namespace ChartToolbarTable;
    ChartWindow* window = services_.activeChart ? services_.activeChart() : nullptr;
    ZentorChartX* chart = window ? &window->StockChart : nullptr;
    const QString symbol = chart ? chart->Symbol : QString();
    // Must be read before any branch runs: the branches change this very series, and the rebuild
    // rule at the end needs the old drawing.
    const int t0 = chart ? chart->SeriesType(symbol + QStringLiteral(".close")) : 0;
    // Stays 0 unless the click picks a drawing for the price series.
    int t1 = 0;
    const auto onChart = [&](auto&& step) {
        if (window) trapped(step);
    };

    if (key == QLatin1String("ChartType")) {
        onChart([&] { window->requests.ReqChartReLoading = true; });
    } else if (key == QLatin1String("CandleChart") || key == QLatin1String("BarChart") ||
               key == QLatin1String("LineChart")) {
        // A step of its own, so an exception here does not keep the series types below from being
        // set.
        onChart([&] { chart->PriceStyle = 0; });
        t1 = ChartSeriesType::Bar;
        onChart([&] {
            // All four series become bars first, whichever of the three drawings was picked.
            // Candles are then set over the redrawn bars, while a line replaces only the close
            // series and leaves the other three as bars.
            setPriceSeries(*chart, symbol, ChartSeriesType::Bar);
            if (key == QLatin1String("CandleChart")) {
                chart->Update();
                setPriceSeries(*chart, symbol, ChartSeriesType::Candle);
            } else if (key == QLatin1String("LineChart")) {
                chart->setSeriesType(symbol + QStringLiteral(".close"), ChartSeriesType::Line);
            }
            chart->Update();
        });
        // Set outside the trapped step, so the type is right for the look fields and the rebuild
        // rule even when the drawing step threw.
        if (key == QLatin1String("CandleChart")) t1 = ChartSeriesType::Candle;
        if (key == QLatin1String("LineChart")) t1 = ChartSeriesType::Line;
        // The stored number is separate from the series type in t1: 3 for candles, 2 for bars, 1
        // for a line.
        const std::int32_t candleType = key == QLatin1String("CandleChart") ? 3 : key == QLatin1String("BarChart") ? 2 : 1;
        store(ChartsIniKey::CandleType, candleType);
        onChart([&] {
            window->look.CandleTypeIDsel = t1;
            window->look.CandleTypeNameSel = key;
        });
        store(ChartsIniKey::PriceStyle, 0);
    } else if (const PriceDrawing* volume = [&]() -> const PriceDrawing* {
                   // Gives null for every key other than the three volume styles, which sends the
                   // click on to the branches below.
                   for (const PriceDrawing& d : kPriceDrawings)
                       if (d.volume && key == QLatin1String(d.key)) return &d;
                   return nullptr;
               }()) {
        // Refused on a chart whose volume series is missing or lies in the price panel: nothing
        // changes and nothing is stored.
        const int panel = chart && window ? chart->GetPanelBySeriesName(window->scrip.COMP + QStringLiteral(".volume")) : -1;
        // With no window the panel is -1, so this refusal also covers a missing chart, and the
        // code below can use chart and window directly. The return also skips the folder and
        // rebuild steps at the end.
        if (panel <= 0) {
            if (services_.showMessage) services_.showMessage(QString::fromLatin1(kNoVolumePanel));
            return;
        }
        // The control shows the new style at once; no step of the click redraws it otherwise.
        chart->PriceStyle = volume->priceStyle;
        chart->Update();
        store(ChartsIniKey::PriceStyle, volume->priceStyle);
        // Candles and bars stay as they are and t1 stays 0. From a line, t1 becomes Bar and the
        // last test of this method then asks for a rebuild.
        if (t0 != ChartSeriesType::Bar && t0 != ChartSeriesType::Candle) {
            t1 = ChartSeriesType::Bar;
            trapped([&] {
                setPriceSeries(*chart, symbol, ChartSeriesType::Bar);
                chart->Update();
            });
            store(ChartsIniKey::CandleType, 2);
            window->look.CandleTypeIDsel = ChartSeriesType::Bar;
            window->look.CandleTypeNameSel = QStringLiteral("BarChart");
        }
    } else if (key == QLatin1String("ChartMoveLeft") || key == QLatin1String("ChartMoveRight")) {
        onChart([&] {
            // Read from the file on each click, so a changed step width applies at once.
            const std::int32_t n = ChartsIni(services_.root).readInt(ChartsIniKey::ScrollRecord);
            if (key == QLatin1String("ChartMoveLeft"))
                chart->ScrollLeft(n);
            else
                chart->ScrollRight(n);
        });
    } else if (key == QLatin1String("AllChart")) {
        onChart([&] {
            chart->ResetZoom();
            window->look.FirstVisibleRecord = chart->FirstVisibleRecord();
        });
    } else if (key == QLatin1String("ZoomIn")) {
        onChart([&] {
            chart->ZoomIn(ChartsIni(services_.root).readInt(ChartsIniKey::ZoomRecord));
            // Measures against the first record remembered from an earlier click, not the chart's
            // present one. With last record 500 and a remembered 450, 50 / 2 = 25 is not above 30,
            // so it zooms 5 further; a remembered 400 gives 50 and does not.
            if (!((chart->LastVisibleRecord() - window->look.FirstVisibleRecord) / 2.0 > 30)) chart->ZoomIn(5);
            // Moves the view to the newest record first, so that the first visible record
            // remembered next belongs to the final view.
            chart->setLastVisibleRecord(chart->RecordCount());
            window->look.FirstVisibleRecord = chart->FirstVisibleRecord() + 50;
        });
    } else if (key == QLatin1String("ZoomOut")) {
        onChart([&] {
            chart->ZoomOut(ChartsIni(services_.root).readInt(ChartsIniKey::ZoomRecord));
            chart->setLastVisibleRecord(chart->RecordCount());
            window->look.FirstVisibleRecord = chart->FirstVisibleRecord();
        });
    } else if (key == QLatin1String("ZoonArea")) {
        onChart([&] { chart->ZoomUserDefined(); });
    } else if (key == QLatin1String("ScrollEndOfCandle")) {
        // The tag holds the state: the on-tag means scrolling is on and this click turns it off.
        // Image, tooltip, tag and pressed look must change together, or the next click would start
        // from a face that disagrees with the tag.
        const bool turnOff = faces.scrollTag == QLatin1String(kScrollOnTag);
        faces.scrollImage = turnOff ? kScrollOffImage : kScrollOnImage;
        faces.scrollToolTip = QString::fromLatin1(turnOff ? kScrollOffTip : kScrollOnTip);
        faces.scrollTag = turnOff ? QStringLiteral("0") : QString::fromLatin1(kScrollOnTag);
        onChart([&] { window->editing.StopScrollInEndOfCandle = turnOff; });
        faces.scrollPressed = turnOff;
    } else if (key == QLatin1String("ChartYSpace")) {
        // An empty tag counts as narrow, so the first click widens to 100 pixels with tag "1" and
        // the second returns to 10 with tag "0".
        const bool widen = faces.ySpaceTag.isEmpty() || faces.ySpaceTag == QLatin1String("0");
        faces.ySpacePressed = widen;
        faces.ySpaceTag = widen ? QStringLiteral("1") : QStringLiteral("0");
        onChart([&] {
            chart->RightDrawingSpacePixels = widen ? 100 : 10;
            chart->Update();
        });
    } else if (key == QLatin1String("ShiftXYScale")) {
        onChart([&] {
            chart->MousePointer = 0;
            window->editing.ShiftXYScale = true;
            // The scale limits lie one band outside the visible prices: a high of 105, a low of 95
            // and a band of 2 give 107 and 93.
            window->editing.yaxMaxPrice = chart->GetVisibleMaxValue(symbol + QStringLiteral(".High")) +
                                          window->editing.yaxBandPrice;
            window->editing.yaxMinPrice = chart->GetVisibleMinValue(symbol + QStringLiteral(".Low")) -
                                          window->editing.yaxBandPrice;
        });
    }

    // Reached by unknown keys too. mkpath also creates missing parent folders and succeeds when
    // the folder is already there, so repeating it changes nothing.
    trapped([&] { QDir().mkpath(services_.root.templateDir()); });
    // Switching between a line and bars or candles rebuilds the chart; between bars and candles the
    // drawing changes in place.
    const bool toBars = t1 == ChartSeriesType::Bar || t1 == ChartSeriesType::Candle;
    const bool fromBars = t0 == ChartSeriesType::Bar || t0 == ChartSeriesType::Candle;
    if (window && ((toBars && t0 == ChartSeriesType::Line) || (t1 == ChartSeriesType::Line && fromBars)))
        window->requests.ReqChartReLoading = true;
}

void ChartToolbarRules::chooseChartType(std::int32_t type) {
    if (ChartWindow* window = services_.activeChart ? services_.activeChart() : nullptr;
        window && RobotHoldsChart(*window)) {
        // The chart's cycle refuses the rebuild and says so; the button keeps the chart's type.
        window->requests.ReqChartReLoading = true;
        // Puts back the type the window still has. The return comes before the store, so
        // Charts.ini keeps its old type as well.
        SetChartTypeButton(window->look.ChartType);
        return;
    }
    // Face and file change even without an open chart; Load reads the stored type back later.
    SetChartTypeButton(type);
    store(ChartsIniKey::ChartType, type);
    if (ChartWindow* window = services_.activeChart ? services_.activeChart() : nullptr) {
        window->look.ChartType = type;
        window->requests.ReqChartReLoading = true;
    }
}

void ChartToolbarRules::ButtonMenuClick(const QString& itemKey, const QString& itemTag) {
    if (itemTag != QLatin1String("ChartType")) return;
    // Whole keys are compared and each occurs once in the table, so at most one type is chosen. An
    // unknown key chooses none, but the Renko check below still runs.
    for (const ChartToolbarTable::ChartTypeFace& face : ChartToolbarTable::chartTypes())
        if (itemKey == QLatin1String(face.itemKey)) chooseChartType(face.type);
    // A chart running the Renko Pro strategy always ends on Renko bricks.
    ChartWindow* window = services_.activeChart ? services_.activeChart() : nullptr;
    // Must follow the choice, as it looks at the type the window has now. Picking type 1 under
    // strategy 4 stores 1 and then 4, unless a robot holds the chart.
    if (window && window->signal.ChartStrategyID == 4 && window->look.ChartType != 4) {
        chooseChartType(4);
        services_.eventLog.LogEvent(QString::fromLatin1(ChartToolbarTable::kRenkoOnly), 0);
    }
}

// ---- Standard toolbar

namespace StandardToolbarTable {

namespace {
using A = StandardAction;
constexpr std::array<Button, kButtonCount> kButtons = {{
    {"New", "New Chart", A::NewChart},
    {"Open", "Open Chart", A::OpenChart},
    {"Save", "Save Chart", A::SaveChart},
    {"Print", "Print Chart", A::PrintChart},
    {"", "", A::NewChart},
    {"Event_Tracker", "Event Tracker", A::EventTracker},
    {"Market_Summary", "Market Summary", A::MarketSummary},
    {"Market_Scan", "Market Scan", A::MarketScan},
    {"Strategies_Tracker", "Strategies Tracker", A::StrategiesTracker},
    {"Action_Watch", "Action Watch", A::ActionWatch},
    {"", "", A::NewChart},
    {"Chart", "Chart", A::MainChart},
    {"Stock_Panel", "Stock Panel", A::StockPanel},
    {"", "", A::NewChart},
    {"Browser", "Browser", A::Browser},
    {"Stock_Filters", "Stock Filters", A::StockFilters},
    {"Spanmargin", "Stock Future - Span Margin Details", A::SpanMargin},
    {"Groups", "Stock Groups", A::Groups},
}};
}  // namespace

std::span<const Button> buttons() { return kButtons; }

std::optional<StandardAction> actionOf(const QString& key) {
    // Separators have an empty key and carry NewChart as a filler, so without this test an empty
    // key would open a new chart.
    if (key.isEmpty()) return std::nullopt;
    for (const Button& b : kButtons)
        if (key == QLatin1String(b.key)) return b.action;
    return std::nullopt;
}

}  // namespace StandardToolbarTable

// ---- Colour palette toolbar

namespace ColourPalette {

namespace {
constexpr std::uint32_t kPalette[kColours] = {
    0x000000, 0x808080, 0x000080, 0x008080, 0x008000, 0x808000, 0x800000, 0x800080, 0xFFFFFF, 0xC0C0C0, 0x0000FF,
    0x00FCFC, 0x00FF00, 0xCCFFCC, 0xFF0000, 0x0FF0FF, 0x0066FF, 0x0099FF, 0x00CC99, 0x669933, 0xCCCC33, 0xFF6633,
};
}  // namespace

// The index counts from 1, so 22 reads the last entry. An index out of range gives 0, which is
// also the colour of index 1; callers check the index beforehand.
std::uint32_t GetPaletteColor(int index) { return index >= 1 && index <= kColours ? kPalette[index - 1] : 0; }

QString ColorToHexText(std::uint32_t colour) {
    // 0xFF becomes "&H0000FF". Padding never shortens, so a value of more than six digits keeps
    // them all.
    return QStringLiteral("&H") + QString::number(colour, 16).toUpper().rightJustified(6, QLatin1Char('0'));
}

std::optional<std::uint32_t> ColorFromHexText(const QString& text) {
    if (!text.startsWith(QLatin1String("&H"), Qt::CaseInsensitive)) return std::nullopt;
    bool ok = false;
    // "&H" with nothing after it, a character that is no hexadecimal digit or a value beyond 32
    // bits clears ok and gives no colour.
    const std::uint32_t value = text.mid(2).toUInt(&ok, 16);
    return ok ? std::optional<std::uint32_t>(value) : std::nullopt;
}

// Rounds the width first, then drops the remainder: 226.6 becomes 227, and 227 / 11 gives cells of
// 20 with 7 pixels left over. Below 11 pixels the size is 0, which IndexAt refuses.
int CellSize(double paletteWidthPixels) { return static_cast<int>(std::lround(paletteWidthPixels)) / kColumns; }

std::optional<int> IndexAt(int x, int y, int cellSize) {
    // Negative positions must go before the division, which rounds towards zero: -5 / 20 is 0 and
    // would count as the first column.
    if (cellSize <= 0 || x < 0 || y < 0) return std::nullopt;
    const int k = x / cellSize;
    const int r = y / cellSize;
    if (k >= kColumns || r >= kRows) return std::nullopt;
    // With cells of 20, the point (45, 25) is column 2, row 1, so 1 * 11 + 2 + 1 = 14.
    return r * kColumns + k + 1;
}

}  // namespace ColourPalette

void ColourPaletteRules::storeTrendLine(std::uint32_t colour) {
    if (!ChartsIni(services_.root).write(ChartsIniKey::TrendLine, ChartValue{static_cast<std::int32_t>(colour)}))
        logFailure(services_.eventLog,
                   QStringLiteral("Colors: the line colour could not be stored in Charts.ini (\"TrendLine\")."));
}

void ColourPaletteRules::Load() {
    // Undoes the cast to a signed number made in storeTrendLine, so the same 32 bits come back.
    selectedColour = static_cast<std::uint32_t>(ChartsIni(services_.root).readInt(ChartsIniKey::TrendLine));
}

// A press outside the squares changes nothing. Without an active chart the colour is still
// selected, stored and handed to the pen box, unlike in DialogPick.
bool ColourPaletteRules::PalettePick(int x, int y, int cellSize) {
    const std::optional<int> index = ColourPalette::IndexAt(x, y, cellSize);
    if (!index) return false;
    const std::uint32_t colour = ColourPalette::GetPaletteColor(*index);
    txtColour = ColourPalette::ColorToHexText(colour);
    if (ChartWindow* window = services_.activeChart ? services_.activeChart() : nullptr)
        window->StockChart.LineColor = colour;
    selectedColour = ColourPalette::ColorFromHexText(txtColour).value_or(colour);
    storeTrendLine(selectedColour);
    if (services_.setPenColour) services_.setPenColour(colour);
    return true;
}

bool ColourPaletteRules::DialogPick(std::optional<std::uint32_t> chosen) {
    ChartWindow* window = services_.activeChart ? services_.activeChart() : nullptr;
    // Without an active chart its background cannot be compared: the colour is dropped.
    if (!chosen || !window) return false;
    // A line in the background colour could not be seen. The test comes before any change, so a
    // refused colour leaves selection, file, chart and pen as they were.
    if (*chosen == selectedColour || *chosen == window->StockChart.appearance.backColor) return false;
    selectedColour = *chosen;
    storeTrendLine(selectedColour);
    window->StockChart.LineColor = selectedColour;
    if (services_.setPenColour) services_.setPenColour(selectedColour);
    return true;
}

}  // namespace zentor
