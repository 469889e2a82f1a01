/*
 * Arranges the docked windows in one of three layouts. Each layout runs a table of steps: `run`
 * settles where a step's pane goes, and `apply` makes the pane calls in the order the step spells
 * out. The general and smart layouts then place the chart windows in code. `bformsloaded`
 * separates the first arrangement, which shows windows, from a later one, which mostly switches
 * the visibility of their panes. Steps name earlier panes as references, so their order in a table
 * matters, and pane calls go through `trap` one at a time.
 */
#include "shell/WindowLayouts.h"
#include "base/Trapped.h"

#include "base/ClsErrorLogs.h"
#include "platform/BasicError.h"
#include "shell/ShellWindows.h"

#include <QMainWindow>
#include <algorithm>
#include <cstring>
#include <exception>

namespace zentor {

namespace {

using Step = WindowLayouts::PaneStep;
// Stands for the main window's width, which `apply` looks up when the step runs, so the tables
// need no real number.
constexpr std::int32_t W = WindowLayouts::kWidth;
// For steps without an 'H' in their order; `apply` would otherwise pass it on as a size.
constexpr std::int32_t none = WindowLayouts::kNoSize;
constexpr auto Left = DockStyle::DockToLeft;
constexpr auto Top = DockStyle::DockToTop;
constexpr auto Right = DockStyle::DockToRight;
constexpr auto Bottom = DockStyle::DockToBottom;
constexpr auto Float = DockStyle::DockToNone;
constexpr auto Pinned = PinType::Pinned;
constexpr auto UnPinned = PinType::UnPinned;

// General, up to the chart windows (the main chart window, every chart window, the browser and
// the market watch follow in code).
const std::vector<Step>& generalSteps() {
    // A row reads: window, dock style, reference window, size, pin state, order of the calls, and
    // a visibility set after them. Each reference names a window from an earlier row, which lets
    // `run` pass on the place of one that is not built.
    static const std::vector<Step> steps{
        {"FrmToolbarStandard", Top, nullptr, none, {}, "SRV", {}},
        {"FrmToolbarChart", Right, "FrmToolbarStandard", none, {}, "SRV", {}},
        {"FrmToolbarRoboticTrade", Right, "FrmToolbarChart", none, {}, "SRV", {}},
        {"FrmToolbarPeriod", Right, "FrmToolbarRoboticTrade", none, {}, "SRV", {}},
        {"FrmToolbarColors", Right, "FrmToolbarPeriod", none, {}, "SRV", {}},
        {"FrmToolbarStudies", Right, nullptr, none, {}, "SRV", true},
        {"FrmStockPanel", Left, nullptr, 350, UnPinned, "SRHPV", {}},
        {"FrmMessageEvents", Bottom, nullptr, 250, Pinned, "SRHPV", {}},
        {"FrmActionWatch", Float, "FrmMessageEvents", none, Pinned, "SPRV", {}},
        {"FrmTradeManager", Float, "FrmActionWatch", none, Pinned, "SPRV", {}},
        {"FrmMarketWatch", Top, nullptr, W, Pinned, "SHRPV", {}},
        {"FrmTAVOPortfolioManager", Float, "FrmMarketWatch", W, Pinned, "SHRPV", {}},
    };
    return steps;
}

const std::vector<Step>& smartSteps() {
    // Only three windows are placed here; the chart windows are dealt with in SmartLayout after
    // these steps.
    static const std::vector<Step> steps{
        {"FrmMessageEvents", Bottom, nullptr, 175, Pinned, "SRHPV", {}},
        {"FrmTradeManager", Float, "FrmMessageEvents", none, Pinned, "SPRV", {}},
        {"FrmMarketWatch", Top, nullptr, W, Pinned, "SHRPV", {}},
    };
    return steps;
}

const std::vector<Step>& tavoSteps() {
    static const std::vector<Step> steps{
        {"FrmToolbarRoboticTrade", Top, nullptr, none, {}, "SRV", {}},
        {"FrmMessageEvents", Bottom, nullptr, 175, Pinned, "SRHPV", {}},
        {"FrmTradeManager", Float, "FrmMessageEvents", none, Pinned, "SPRV", {}},
        {"FrmTAVOPortfolioManager", Top, nullptr, W, Pinned, "SHRPV", {}},
    };
    return steps;
}

// For "SmartLayout" this gives "MDImain>SmartLayout>> : ".
QString prefixOf(const QString& layout) {
    return QStringLiteral("MDImain>") + layout + QStringLiteral(">> : ");
}

}  // namespace

WindowLayouts::WindowLayouts(ShellWindows& windows, DockFrame& frame, ClsErrorLogs& errorLogs,
                             const Clock& clock, std::function<bool()> chartListHasEntry)
    : windows_(windows),
      frame_(frame),
      errorLogs_(errorLogs),
      clock_(clock),
      chartListHasEntry_(std::move(chartListHasEntry)) {}

// The frame geometry includes the window's borders, so this is wider than the client area where
// the platform draws them.
std::int32_t WindowLayouts::MainWindowWidth() const { return frame_.mainWindow().frameGeometry().width(); }

// Callers pass one pane call at a time, so that RunLogged deals with each by itself and the log
// line carries the layout's name.
void WindowLayouts::trap(const QString& layout, const std::function<void()>& statement) {
    RunLogged(errorLogs_, clock_, prefixOf(layout), statement);
}

// The result stays null if the lookup does not complete, so callers test it before use.
ShellWindow* WindowLayouts::reference(const QString& layout, const char* name) {
    ShellWindow* window = nullptr;
    trap(layout, [&] { window = windows_.Reference(QString::fromLatin1(name)); });
    return window;
}

void WindowLayouts::showStep(ShellWindow* window, bool bformsloaded) {
    if (bformsloaded) {
        window->pane()->PaneVisible(true);
    } else {
        window->Show();
    }
}

// Reads `step.order` letter by letter: S style, R reference, H size, P pin, V show. "SRHPV" sets
// the reference and size before pinning, while "SPRV" pins before the reference is set and sets no
// size. Other letters are ignored.
void WindowLayouts::apply(const QString& layout, ShellWindow* window, const PaneStep& step,
                          bool bformsloaded) {
    DockPane* pane = window->pane();
    for (const char* c = step.order; *c; ++c) {
        switch (*c) {
            case 'S':
                trap(layout, [&] { pane->InitDockStyle(step.style); });
                break;
            case 'R':
                trap(layout, [&] {
                    // A step without a reference, or whose reference is not found, clears the
                    // pane's layout reference; it does not keep the previous one.
                    ShellWindow* ref = step.reference ? reference(layout, step.reference) : nullptr;
                    pane->SetLayoutReference(ref ? ref->pane() : nullptr);
                });
                break;
            case 'H':
                trap(layout, [&] { pane->InitDockHW(step.size == kWidth ? MainWindowWidth() : step.size); });
                break;
            case 'P':
                // A step with 'P' in its order must carry a pin state, since the optional is
                // dereferenced without a test.
                trap(layout, [&] { pane->PinState(*step.pin); });
                break;
            case 'V':
                trap(layout, [&] { showStep(window, bformsloaded); });
                break;
            default:
                break;
        }
    }
    // Comes after the whole order, so it has the last word over a 'V' in it.
    if (step.thenVisible) trap(layout, [&] { pane->PaneVisible(*step.thenVisible); });
}

void WindowLayouts::run(const QString& layout, const std::vector<PaneStep>& steps, bool bformsloaded) {
    // A pane placed against a window this program does not have takes that window's place (its
    // style and its own reference): the trade manager joins the event log's tabs where the action
    // watch would have been, and the first toolbar starts the top row.
    std::vector<PaneStep> vacant;
    for (const PaneStep& given : steps) {
        // A copy, because the tables are static and shared by every run; the substitution below
        // must not stay in them.
        PaneStep step = given;
        if (step.reference) {
            const auto place = std::find_if(vacant.begin(), vacant.end(), [&](const PaneStep& v) {
                return std::strcmp(v.window, step.reference) == 0;
            });
            // Only style and reference are taken over; size, pin state and order remain the step's
            // own.
            if (place != vacant.end()) {
                step.style = place->style;
                step.reference = place->reference;
            }
        }
        if (!windows_.IsBuilt(QString::fromLatin1(step.window))) {
            // The step is stored with its substitution already made, so vacancies chain. If
            // FrmToolbarStandard and FrmToolbarChart are both not built, FrmToolbarChart is stored
            // as Top without a reference, and FrmToolbarRoboticTrade then takes that place too.
            vacant.push_back(step);
        } else if (ShellWindow* window = reference(layout, step.window)) {
            apply(layout, window, step, bformsloaded);
        }
    }
}

// Collects the charts in a separate vector, so the layouts can show and hide them without walking
// the list of loaded windows meanwhile.
std::vector<ShellWindow*> WindowLayouts::chartWindows() const {
    std::vector<ShellWindow*> charts;
    for (ShellWindow* w : windows_.Loaded()) {
        if (w->Name() == ShellWindows::ChartName()) charts.push_back(w);
    }
    return charts;
}

void WindowLayouts::GeneralLayout(bool bformsloaded) {
    const QString layout = QStringLiteral("GeneralLayout");
    run(layout, generalSteps(), bformsloaded);

    // The main chart window against the market watch, then shown: one chart window is always
    // visible afterwards.
    ShellWindow* mainChart = reference(layout, "FrmChart");
    if (mainChart) {
        // The order has no 'V' because the block below decides how the window is shown.
        apply(layout, mainChart, {"FrmChart", Float, "FrmMarketWatch", W, Pinned, "SRHP", {}}, bformsloaded);
        trap(layout, [&] {
            if (!bformsloaded) {
                mainChart->Show();
                return;
            }
            // With no chart list callback, or no entry in the list, the window itself is shown
            // first; the pane is made visible in either case.
            if (!chartListHasEntry_ || !chartListHasEntry_()) mainChart->Show();
            mainChart->pane()->PaneVisible(true);
        });
    }
    // Every chart window against the main chart window, each shown, also one the trader hid.
    for (ShellWindow* chart : chartWindows()) {
        DockPane* pane = chart->pane();
        trap(layout, [&] { pane->InitDockStyle(Float); });
        trap(layout, [&] { pane->SetLayoutReference(mainChart ? mainChart->pane() : nullptr); });
        // 'S' and 'R' are left out since both were done above; an 'R' here, with no reference in
        // the step, would clear the one just set.
        apply(layout, chart, {"FrmChart", Float, nullptr, W, Pinned, "HPV", {}}, bformsloaded);
    }
    // The browser is docked against the main chart window. The first arrangement hides it; applied
    // again (a workspace loaded, the default arrangement, a resize) the layout leaves it as the
    // trader or the loaded workspace left it: hiding it there would take the trader's page out of
    // sight, and its View tick with it, by a command that never named it.
    if (ShellWindow* browser = reference(layout, "FrmBrowser")) {
        DockPane* pane = browser->pane();
        // Read before showStep makes the pane visible, or it would always be true afterwards. On
        // the first arrangement it is false, so the browser ends hidden.
        const bool kept = bformsloaded && pane->PaneVisible();
        trap(layout, [&] { pane->InitDockStyle(Float); });
        trap(layout, [&] { pane->PinState(Pinned); });
        trap(layout, [&] { pane->SetLayoutReference(mainChart ? mainChart->pane() : nullptr); });
        trap(layout, [&] { showStep(browser, bformsloaded); });
        trap(layout, [&] { pane->PaneVisible(kept); });
    }
    if (ShellWindow* marketWatch = reference(layout, "FrmMarketWatch")) {
        trap(layout, [&] { marketWatch->pane()->PaneVisible(true); });
    }
    // Called last, once all the sizes of this layout have been requested.
    trap(layout, [&] { frame_.KeepRequestedSizes(); });
}

void WindowLayouts::SmartLayout(bool bformsloaded) {
    const QString layout = QStringLiteral("SmartLayout");
    run(layout, smartSteps(), bformsloaded);

    ShellWindow* mainChart = reference(layout, "FrmChart");
    if (mainChart) {
        DockPane* pane = mainChart->pane();
        trap(layout, [&] {
            ShellWindow* marketWatch = windows_.Reference(QStringLiteral("FrmMarketWatch"));
            const bool watchVisible = marketWatch && marketWatch->pane()->PaneVisible();
            // With the market watch visible the chart is placed against it; with it hidden or
            // absent the chart gets the top band.
            pane->InitDockStyle(watchVisible ? Float : Top);
        });
        // 'S' is left out so that the Float in this step does not override the style just chosen.
        apply(layout, mainChart, {"FrmChart", Float, "FrmMarketWatch", W, Pinned, "RHP", {}}, bformsloaded);
        trap(layout, [&] {
            if (!bformsloaded) {
                mainChart->Show();
                // The first arrangement shows the main chart and closes it again. The pointer is
                // then cleared, so nothing later can use a closed window.
                windows_.Close(mainChart);
                mainChart = nullptr;
                return;
            }
            // On a later arrangement the window is also hidden when the chart list has no entry;
            // its pane is hidden in both cases.
            if (!chartListHasEntry_ || !chartListHasEntry_()) mainChart->Hide();
            pane->PaneVisible(false);
        });
    }
    // Every other chart window against the main chart window, then hidden.
    for (ShellWindow* chart : chartWindows()) {
        DockPane* pane = chart->pane();
        trap(layout, [&] { pane->InitDockStyle(Float); });
        trap(layout, [&] {
            // Looked up afresh for each chart, because `mainChart` is null after a first
            // arrangement; without a chart window the reference is cleared.
            ShellWindow* main = windows_.Find(ShellWindows::ChartName());
            pane->SetLayoutReference(main ? main->pane() : nullptr);
        });
        // Neither 'R', which would clear the reference, nor 'V', as these charts end hidden.
        apply(layout, chart, {"FrmChart", Float, nullptr, W, Pinned, "HP", {}}, bformsloaded);
        trap(layout, [&] {
            if (bformsloaded) {
                pane->PaneVisible(false);
            } else {
                chart->Hide();
            }
        });
    }
}

// The table is the whole layout: chart windows, browser and market watch are not touched and stay
// as they were.
void WindowLayouts::TAVOLayout(bool bformsloaded) {
    run(QStringLiteral("TAVOLayout"), tavoSteps(), bformsloaded);
}

}  // namespace zentor
