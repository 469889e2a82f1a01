#pragma once

// The rules of the chart, standard and colour-palette toolbars without widgets: their button
// tables (key -> action), what each click does to the active chart and to "Charts.ini", the
// reload rule, the refusal of a volume style on a chart without a volume panel and the Renko Pro
// rule. The toolbar windows (chart/forms) only hold the buttons, call these and show the faces
// they leave.
//
// Every step runs on its own: a step that cannot run (above all with no active chart) is skipped
// and the next one runs. A setting that cannot be stored is said in the event log; nothing reports
// success on failure.

#include "platform/DataRoot.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace zentor {

class ChartWindow;
class EventLog;
enum class ChartsIniKey : std::uint8_t;

// ---- Chart toolbar

namespace ChartToolbarTable {

struct Button {
    const char* key;  // "" for a separator
    const char* toolTip;
    int image;  // position in the toolbar's picture list
};
inline constexpr int kButtonCount = 20;
inline constexpr int kChartTypeButton = 1;
inline constexpr int kScrollButton = 18;
inline constexpr int kYSpaceButton = 19;
// Buttons 1 to 20 (index 0 is position 1). The chart-type button's face is set at load.
std::span<const Button> buttons();

struct ChartTypeFace {
    std::int32_t type;
    int image;
    const char* loadToolTip;  // set by the toolbar's load
    const char* setToolTip;   // set by SetChartTypeButton
    const char* itemKey;      // the drop-down item
    const char* itemText;
};
// Types 1 to 4; any other type gives the face of type 1.
const ChartTypeFace& chartTypeFace(std::int32_t type);
std::span<const ChartTypeFace> chartTypes();

inline constexpr const char* kScrollOnTag = "ScrollEndOfCandle";
inline constexpr int kScrollOnImage = 17;
inline constexpr int kScrollOffImage = 16;
inline constexpr const char* kScrollOnTip = "Scroll automatically the chart to the end tick";
inline constexpr const char* kScrollOffTip = "Not scroll automatically the chart to the end tick";
inline constexpr const char* kNoVolumePanel = "This feature does not support in this chart. Volume panel not found.";
inline constexpr const char* kRenkoOnly =
    "Not allowed in Renko Strategy is designed by the unique 'brick' candlestick charts";

}  // namespace ChartToolbarTable

struct ChartToolbarServices {
    DataRoot root;
    EventLog& eventLog;
    std::function<ChartWindow*()> activeChart;  // ActiveChartForm; null when there is none
    // A message box with an OK button only (the volume-style refusal).
    std::function<void(const QString& text)> showMessage;
};

// The toolbar's state, which lives only in its buttons.
struct ChartToolbarFaces {
    std::int32_t chartType = 1;  // button 1's Tag
    QString chartTypeToolTip = QStringLiteral("Normal Candle");
    int chartTypeImage = 9;
    QString scrollTag = QString::fromLatin1(ChartToolbarTable::kScrollOnTag);  // button 18
    QString scrollToolTip = QStringLiteral("Scroll automatically the chart to the end tick ");
    int scrollImage = ChartToolbarTable::kScrollOnImage;
    bool scrollPressed = false;  // Value and MixedState of button 18
    QString ySpaceTag;           // button 19: empty or "0" narrow, "1" wide
    bool ySpacePressed = false;
};

class ChartToolbarRules {
public:
    explicit ChartToolbarRules(ChartToolbarServices services) : services_(std::move(services)) {}

    ChartToolbarFaces faces;

    // Form load: button 1's face from "ChartType" of "Charts.ini" (1 when missing or not 2 to 4).
    void Load();
    // A click on a button's face, by its key; a key no case names does nothing of its own.
    void ButtonClick(const QString& key);
    // A drop-down item of button 1 (its key and tag).
    void ButtonMenuClick(const QString& itemKey, const QString& itemTag);
    // Button 1's face for a chart type, with the tooltips SetChartTypeButton gives.
    void SetChartTypeButton(std::int32_t type);

private:
    void setFace(std::int32_t type, bool loadTips);
    void chooseChartType(std::int32_t type);
    void store(ChartsIniKey key, std::int32_t value);

    ChartToolbarServices services_;
};

// ---- Standard toolbar

enum class StandardAction {
    NewChart,
    OpenChart,
    SaveChart,
    PrintChart,
    EventTracker,
    MarketSummary,
    MarketScan,
    StrategiesTracker,
    ActionWatch,
    MainChart,
    StockPanel,
    Browser,
    StockFilters,
    SpanMargin,
    Groups,
};

namespace StandardToolbarTable {
struct Button {
    const char* key;  // "" for a separator
    const char* toolTip;
    StandardAction action;
};
inline constexpr int kButtonCount = 18;
std::span<const Button> buttons();
// The action of a key; nothing for a key the toolbar does not have.
std::optional<StandardAction> actionOf(const QString& key);
}  // namespace StandardToolbarTable

// ---- Colour palette toolbar

namespace ColourPalette {
inline constexpr int kColours = 22;
inline constexpr int kColumns = 11;
inline constexpr int kRows = 2;
// Index 1 to 22; 0 for any other.
std::uint32_t GetPaletteColor(int index);
// "&H" and the hexadecimal digits, upper case, padded with zeros to six.
QString ColorToHexText(std::uint32_t colour);
// The colour of a "&H..." text; nothing when it is none.
std::optional<std::uint32_t> ColorFromHexText(const QString& text);
// The cell size of a palette this many pixels wide.
int CellSize(double paletteWidthPixels);
// The palette index under a pixel, or nothing for the strip below or right of the squares.
std::optional<int> IndexAt(int x, int y, int cellSize);
}  // namespace ColourPalette

struct ColourPaletteServices {
    DataRoot root;
    EventLog& eventLog;
    std::function<ChartWindow*()> activeChart;
    // The drawing-tools toolbar's pen-colour box; empty while the program has none.
    std::function<void(std::uint32_t colour)> setPenColour;
};

class ColourPaletteRules {
public:
    explicit ColourPaletteRules(ColourPaletteServices services) : services_(std::move(services)) {}

    std::uint32_t selectedColour = 0xFF0000;      // picStandardSelectCol's background
    QString txtColour = QStringLiteral("&H000000");  // the last palette pick

    // Form load: the selected colour from "TrendLine" of "PRICE EVENTS".
    void Load();
    // A press on the palette at (x, y) pixels; false when it picked nothing.
    bool PalettePick(int x, int y, int cellSize);
    // The colour dialog's answer (nothing when cancelled); false when nothing changed.
    bool DialogPick(std::optional<std::uint32_t> chosen);
    // A pen colour picked on the drawing-tools toolbar.
    void SetSelectedColour(std::uint32_t colour) { selectedColour = colour; }

private:
    void storeTrendLine(std::uint32_t colour);
    ColourPaletteServices services_;
};

}  // namespace zentor
