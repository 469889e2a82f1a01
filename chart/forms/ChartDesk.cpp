#include "chart/forms/ChartDesk.h"

#include "chart/window/Renko.h"

#include "base/Trapped.h"
#include "chart/forms/ChartPane.h"
#include "chart/forms/FrmChart.h"
#include "chart/window/ChartSettings.h"
#include "chart/window/DayLines.h"
#include "chart/window/IndicatorColours.h"
#include "chart/window/ChartTimer.h"
#include "marketdata/SymbolRenumbering.h"
#include "trademanager/TradeManagerEntry.h"
#include "platform/EventPump.h"

#include <algorithm>

namespace zentor {

ChartDesk::ChartDesk(const ChartWindowServices& services, ChartShell shell, QObject* parent)
    : QObject(parent), services_(services), shell_(std::move(shell)) {
    windowHooks.GetChartSettings = [](ChartWindow& w) { GetChartSettings(w); };
    windowHooks.GetIndicatorSettings = [](ChartWindow& w) { GetIndicatorSettings(w); };
    windowHooks.DrawPriceLines = [](ChartWindow& w) { DrawPriceLines(w); };
    ChartOptionsApplied();
    if (shell_.tradeLineLook) {
        windowHooks.UpdatePriceLines_Status = [this](ChartWindow& w) {
            TradeLineLook look = shell_.tradeLineLook();
            look.LTPLineOn = ltpLineOn_;
            UpdatePriceLines_Status(w, look);
        };
    }
    InstallRenkoHooks(windowHooks, ChartTypeButton{shell_.chartTypeButtonTag, shell_.setChartTypeButton});
}

void ChartDesk::ChartOptionsApplied() {
    // The switch is the options window's own key: read as that window reads it, so a file without
    // the key shows the line on the charts just as the window shows its box ticked.
    RunTrapped([this] {
        ltpLineOn_ = ChartsIni(services_.root).readInt(ChartsIniKey::LTPLine, ChartsIniReader::Dialog) != 0;
    });
}

ChartDesk::~ChartDesk() {
    // The windows outlive the desk only while the program shuts down; they then unload silently.
    for (const QPointer<FrmChart>& form : forms_) {
        if (form) form->desk_ = nullptr;
    }
}

QWidget* ChartDesk::CreateForm() {
    auto* form = new FrmChart(*this, services_);
    forms_.emplace_back(form);
    // Form load made the window active before it was listed.
    MakeActive(form);
    return form;
}

void ChartDesk::formGone(FrmChart* form) {
    std::erase_if(forms_, [form](const QPointer<FrmChart>& f) { return f.isNull() || f == form; });
}

std::vector<FrmChart*> ChartDesk::Forms() const {
    std::vector<FrmChart*> out;
    for (const QPointer<FrmChart>& f : forms_) {
        if (f && !f->unloaded()) out.push_back(f);
    }
    return out;
}

FrmChart* ChartDesk::FormByHandle(std::uint64_t handle) const {
    if (handle == 0) return nullptr;
    for (FrmChart* f : Forms()) {
        if (f->hWnd() == handle) return f;
    }
    return nullptr;
}

ZentorChartX* ChartDesk::ActiveChartControl() const {
    return activeForm_ ? &activeForm_->chartWindow().StockChart : nullptr;
}

bool ChartDesk::appHalted() const {
    bool halted = false;
    RunTrapped([&] { halted = shell_.appHalted && shell_.appHalted(); });
    return halted;
}

void ChartDesk::MakeActive(FrmChart* form) { activeForm_ = form; }

// Opening a chart makes it the active one without its handle, so the handle alone does not tell
// that the window with that handle is still the active chart.
bool ChartDesk::activeIs(std::uint64_t hWnd) const {
    return hWnd == activeChartHwnd_ && (hWnd == 0 || (activeForm_ && activeForm_->hWnd() == hWnd));
}

void ChartDesk::SetActiveChart(std::uint64_t hWnd) {
    if (appHalted()) return;
    if (activeIs(hWnd)) return;
    for (FrmChart* form : Forms()) {
        if (form->hWnd() != hWnd) {
            ProcessEvents();
            continue;
        }
        // The chart that is left: no crosshair, the normal pointer, no editing.
        if (ZentorChartX* previous = ActiveChartControl()) {
            previous->CrossHairs = false;
            previous->MousePointer = 0;
            if (activeForm_) activeForm_->chartWindow().editing.UserEditing = false;
        }
        activeForm_ = form;
        activeChartHwnd_ = hWnd;
        const std::int32_t type = form->chartWindow().look.ChartType;
        RunTrapped([&] {
            if (shell_.chartTypeButtonTag && shell_.setChartTypeButton && type >= 1 && type <= 4 &&
                shell_.chartTypeButtonTag() != type)
                shell_.setChartTypeButton(type);
        });
        // The period toolbar shows the interval of the chart it now acts on, not the last one
        // clicked for another chart. A chart not built yet shows nothing of its own.
        const std::int32_t interval = form->chartWindow().requests.ChartPrvInterval;
        RunTrapped([&] {
            if (shell_.showChartInterval && interval > 0) shell_.showChartInterval(interval);
        });
        // An empty chart window is captioned "Chart": nothing to announce.
        const QString caption = form->chartWindow().Caption;
        RunTrapped([&] {
            if (caption.size() > 6 && shell_.setPanelText)
                shell_.setPanelText(
                    1, caption + QStringLiteral(" chart activated to perform further analysis."));
        });
        return;
    }
}

void ChartDesk::AppStatusStep() {
    if (appHalted()) return;
    if (!activeIs(ShownChartHwnd)) SetActiveChart(ShownChartHwnd);
}

void ChartDesk::RebindToMaster(const SymbolRenumbering& renumbering) {
    for (FrmChart* form : Forms()) {
        ChartWindow& w = form->chartWindow();
        const std::int32_t shown = ScripNumberOfText(w.Tag);
        const std::int32_t asked = ScripNumberOfText(w.StockChart.Tag);
        // A blank tag (no scrip yet) stays blank.
        if (shown != 0) w.Tag = QString::number(renumbering.Rebound(shown));
        if (asked != 0) w.StockChart.Tag = QString::number(renumbering.Rebound(asked));
        w.scrip.CompCode = renumbering.Rebound(w.scrip.CompCode);
        w.scrip.ScripID = renumbering.Rebound(w.scrip.ScripID);
        if (shown <= 0 || !renumbering.Dropped(shown)) continue;
        // Named as its trade-manager entry names it (bound again before the charts).
        QString name = w.scrip.COMP;
        const TradeManagerState& table = w.services().tradeManager;
        if (w.scrip.TradeManagerID >= 1 && w.scrip.TradeManagerID <= table.upperBound()) {
            const TradeManagerEntry& e = table.at(w.scrip.TradeManagerID);
            name = e.TradingSymbol + QStringLiteral(" (") + e.Exchange + QLatin1Char(')');
        }
        w.logEvent(QStringLiteral("Scrip master: ") + name +
                   QStringLiteral(" is no longer in the master; its chart keeps what it shows and takes no "
                                  "live price until the master has it again."));
    }
}

std::vector<ChartWindowInfo> ChartDesk::OpenCharts() {
    std::vector<ChartWindowInfo> out;
    for (FrmChart* form : Forms()) {
        const ChartWindow& w = form->chartWindow();
        ChartWindowInfo info;
        info.Hwnd = static_cast<std::int32_t>(form->hWnd());
        info.Tag = w.Tag;
        info.StockChartTag = w.StockChart.Tag;
        info.ChartStrategy = w.signal.ChartStrategy;
        info.ChartStrategyID = QString::number(w.signal.ChartStrategyID);
        info.ChartPrvInterval = w.requests.ChartPrvInterval;
        info.ChartStrategyPLMode = w.signal.ChartStrategyPLMode;
        out.push_back(info);
    }
    return out;
}

void ChartDesk::SetChartTag(std::int32_t hwnd, const QString& tag) {
    if (FrmChart* form = FormByHandle(static_cast<std::uint64_t>(hwnd))) form->chartWindow().Tag = tag;
}

void ChartDesk::SetTradeManagerID(std::int32_t hwnd, std::int32_t tradeManagerId) {
    if (FrmChart* form = FormByHandle(static_cast<std::uint64_t>(hwnd)))
        form->chartWindow().scrip.TradeManagerID = tradeManagerId;
}

void ChartDesk::PreparePriceBox(std::int32_t hwnd) {
    FrmChart* form = FormByHandle(static_cast<std::uint64_t>(hwnd));
    if (!form) return;
    ChartWindow& w = form->chartWindow();
    w.priceBox.robotMark = true;
    w.priceBox.height = 1300;
    if (w.hooks.PriceBoxChanged) w.hooks.PriceBoxChanged();
}

bool ChartDesk::ShowChartPane(std::int32_t hwnd) {
    FrmChart* form = FormByHandle(static_cast<std::uint64_t>(hwnd));
    if (!form) return false;
    if (ChartPane* pane = form->FDPane1()) pane->PaneVisible(true);
    return true;
}

QString ChartDesk::StockTrend(std::int32_t hwnd) {
    FrmChart* form = FormByHandle(static_cast<std::uint64_t>(hwnd));
    return form ? form->chartWindow().signal.StockTrend : QString();
}

void ChartDesk::ProcessEvents() {
    if (services_.pump) services_.pump->pump(0);
}

QString Main::SpaceToPlus(const QString& text) {
    QString out = text;
    out.replace(u' ', u'+');
    return out;
}

}  // namespace zentor
