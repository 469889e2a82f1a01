#pragma once

// The drawing-tools toolbar "Studies": 22 buttons in seven groups (their keys, tooltips and what
// each does are the table of chart/window/DrawingTools.h) and the pen colour box `picPenColor` over
// the first button. A click runs the button's tool on the active chart; a click on the colour box
// picks the pen colour of all user drawings, kept as "TrendLine" of [PRICE EVENTS] in "Charts.ini".
// The main window docks it through its pane and wires the Insert menu to the same tools.

#include "platform/DataRoot.h"

#include <QColor>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class QToolBar;
class QToolButton;
class QAction;

namespace zentor {

class ChartWindow;
class Clock;
class EventLog;
class MdlServerClock;
struct DrawingToolContext;

struct StudiesToolbarServices {
    DataRoot root;
    const Clock& clock;                // the computer's time of day
    const MdlServerClock& serverClock;  // ServerClock: line study names
    EventLog& eventLog;
    std::function<ChartWindow*()> activeChart;  // ActiveChartForm; null when there is none
    std::function<bool()> isLoggedIn;           // IsLoggedIn
    // The indicator picker, shown without blocking; empty: the program has none yet and the
    // "Indicators" button is greyed.
    std::function<void()> openIndicatorPicker;
    // The colour palette toolbar's selected-colour box; empty: no such toolbar.
    std::function<void(std::uint32_t colour)> setPaletteColour;
    // Keyboard focus to the active chart control.
    std::function<void()> focusChart;
    // The colour dialog, opened on the current pen colour; nothing when cancelled.
    std::function<std::optional<std::uint32_t>(std::uint32_t current)> chooseColour;
    // The check mark of the main window's "&Studies" item (mnuToolbarStudies).
    std::function<void(bool checked)> setMenuChecked;
    std::uint32_t othersTextColour = 255;  // the event log's colour for a failure
};

class FrmToolbarStudies final : public QWidget {
    Q_OBJECT
public:
    // Form load runs at the end of the construction.
    explicit FrmToolbarStudies(StudiesToolbarServices services, QWidget* parent = nullptr);
    FrmToolbarStudies(const FrmToolbarStudies&) = delete;
    FrmToolbarStudies& operator=(const FrmToolbarStudies&) = delete;

    QToolBar* ToolbarStudies() const { return toolbar_; }
    QToolButton* picPenColor() const { return penBox_; }
    // The button of a key; null for a key the toolbar does not have.
    QAction* button(const QString& key) const;

    // The pen colour (the box's background), a 32-bit colour with red in the low byte.
    std::uint32_t penColour() const { return penColour_; }
    // Shows a colour in the box (a chart applying its settings, the palette toolbar).
    void setPenColour(std::uint32_t colour);

    // Events.
    void Form_Load();
    void ToolbarStudies_ButtonClick(const QString& key);
    void picPenColor_Click();
    void FDPane1_OnHidden();
    void FDPane1_OnShown();

    // What a tool needs beyond the chart: the clocks, the picker and the focus, and the pen colour
    // from the toolbar (none from the Insert menu, which runs its items with the same services).
    static DrawingToolContext ToolContext(const StudiesToolbarServices& services,
                                          std::optional<std::uint32_t> penColour);

private:
    void buildControls();

    StudiesToolbarServices services_;
    QToolBar* toolbar_ = nullptr;
    QToolButton* penBox_ = nullptr;
    std::uint32_t penColour_ = 0;
};

}  // namespace zentor
