#include "shell/DockChartPane.h"

#include "shell/DockFrame.h"

#include <QDockWidget>
#include <QGuiApplication>
#include <QScreen>

namespace zentor {

DockChartPane::DockChartPane(DockPane& pane, std::function<DockPane*(const QString&)> paneOfWindow,
                             std::function<QRect(const QScreen&)> fullScreen)
    : ChartPane(&pane),
      pane_(pane),
      paneOfWindow_(std::move(paneOfWindow)),
      fullScreen_(std::move(fullScreen)) {
    setObjectName(QStringLiteral("ChartPaneAdapter"));
    connect(&pane, &DockPane::OnHidden, this, &ChartPane::OnHidden);
    connect(&pane, &DockPane::OnShown, this, &ChartPane::OnShown);
    // A chart's pane among others stacked as tabs never changes its hidden flag: its tab brought to
    // the front is the dock's visibility change alone, and the chart is then the one shown, which
    // the status timer makes the active chart.
    if (QDockWidget* dock = pane.dock()) {
        connect(dock, &QDockWidget::visibilityChanged, this, [this](bool inFront) {
            if (inFront && pane_.PaneVisible()) Q_EMIT OnShown();
        });
    }
}

DockChartPane* DockChartPane::Of(DockPane& pane, const std::function<DockPane*(const QString&)>& paneOfWindow,
                                 const std::function<QRect(const QScreen&)>& fullScreen) {
    if (auto* existing = pane.findChild<DockChartPane*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new DockChartPane(pane, paneOfWindow, fullScreen);
}

void DockChartPane::InitDockStyle(std::int32_t style) {
    pane_.InitDockStyle(style == DockToTop ? DockStyle::DockToTop : DockStyle::DockToNone);
}

void DockChartPane::SetLayoutReference(const QString& windowName) {
    pane_.SetLayoutReference(windowName.isEmpty() || !paneOfWindow_ ? nullptr : paneOfWindow_(windowName));
}

void DockChartPane::InitDockHW(std::int32_t size) { pane_.InitDockHW(size); }

void DockChartPane::PinState(std::int32_t pin) {
    QDockWidget* dock = pane_.dock();
    // Back in place while the pane may still float: a pinned pane may not.
    if (dock && pin != UnPinned && before_) {
        const Placement was = *before_;
        before_.reset();
        // Floating off puts the pane back where it was docked.
        dock->setFloating(was.floating);
        if (was.floating) dock->setGeometry(was.geometry);
        // Docked again among the tabs it left, it is the tab in front: the chart the trader was
        // looking at, not whichever pane the kit showed in its absence.
        if (!was.floating) pane_.BringToFront();
    }
    pane_.PinState(pin == UnPinned ? PinType::UnPinned : PinType::Pinned);
    if (!dock) return;
    if (pin == UnPinned && !before_) {
        // The docking kit slid an unpinned chart pane out over everything: the chart takes the
        // whole screen until it is pinned again.
        before_ = Placement{dock->isFloating(), dock->geometry()};
        dock->setFloating(true);
        const QScreen* screen = dock->screen() ? dock->screen() : QGuiApplication::primaryScreen();
        if (screen) dock->setGeometry(fullScreen_ ? fullScreen_(*screen) : screen->geometry());
        dock->raise();
    }
}

std::int32_t DockChartPane::PinState() const { return static_cast<std::int32_t>(pane_.PinState()); }

void DockChartPane::PaneVisible(bool visible) { pane_.PaneVisible(visible); }

bool DockChartPane::PaneVisible() const { return pane_.PaneVisible(); }

void DockChartPane::Caption(const QString& caption) {
    if (pane_.dock()) pane_.dock()->setWindowTitle(caption);
}

}  // namespace zentor
