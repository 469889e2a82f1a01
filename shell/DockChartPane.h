#pragma once

// A chart window's pane as the chart windows see it (ChartPane), over the dock pane the main
// window's dock frame made for it. Made once per pane and kept as the dock pane's child, so it
// goes with the pane. Unpinned, the pane floats over the whole screen ("&Full Screen"); pinned
// again, it goes back where it was.

#include "chart/forms/ChartPane.h"

#include <QRect>
#include <functional>
#include <optional>

class QScreen;

namespace zentor {

class DockPane;

class DockChartPane final : public ChartPane {
    Q_OBJECT
public:
    // `paneOfWindow` gives the dock pane of the window of a name ("FrmMarketWatch", "FrmChart"),
    // loading it when needed; null when the program has no such window.
    // `fullScreen` gives the part of a screen a chart unpinned to full screen takes; unset: the whole
    // screen.
    DockChartPane(DockPane& pane, std::function<DockPane*(const QString& windowName)> paneOfWindow,
                  std::function<QRect(const QScreen&)> fullScreen = {});

    // The adapter of the dock pane, made on first use.
    static DockChartPane* Of(DockPane& pane, const std::function<DockPane*(const QString&)>& paneOfWindow,
                             const std::function<QRect(const QScreen&)>& fullScreen = {});

    void InitDockStyle(std::int32_t style) override;
    void SetLayoutReference(const QString& windowName) override;
    void InitDockHW(std::int32_t size) override;
    void PinState(std::int32_t pin) override;
    std::int32_t PinState() const override;
    void PaneVisible(bool visible) override;
    bool PaneVisible() const override;
    void Caption(const QString& caption) override;

private:
    // Where the pane was before it was unpinned to fill the screen.
    struct Placement {
        bool floating = false;
        QRect geometry;
    };

    DockPane& pane_;
    std::optional<Placement> before_;
    std::function<DockPane*(const QString&)> paneOfWindow_;
    std::function<QRect(const QScreen&)> fullScreen_;
};

}  // namespace zentor
