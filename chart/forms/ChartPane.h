#pragma once

// The docking pane (FDPane1) that holds a chart window, as the chart window and the chart-window
// commands use it. The main window gives each chart window's pane this face over its dock pane;
// tests use a plain fake. Numbers are the docking kit's: dock styles 1 DockToTop and 4 DockToNone,
// pin states 1 Pinned and 2 UnPinned.

#include <QObject>
#include <QString>
#include <cstdint>

namespace zentor {

class ChartPane : public QObject {
    Q_OBJECT
public:
    static constexpr std::int32_t DockToTop = 1;
    static constexpr std::int32_t DockToNone = 4;
    static constexpr std::int32_t Pinned = 1;
    static constexpr std::int32_t UnPinned = 2;

    using QObject::QObject;

    virtual void InitDockStyle(std::int32_t style) = 0;
    // The pane is laid out against the pane of the window of that name: "FrmMarketWatch", or
    // "FrmChart" for the main chart window (loaded, not shown, when it is not loaded); empty: none.
    virtual void SetLayoutReference(const QString& windowName) = 0;
    // The docked width or height, in pixels.
    virtual void InitDockHW(std::int32_t size) = 0;
    virtual void PinState(std::int32_t pin) = 0;
    virtual std::int32_t PinState() const = 0;
    virtual void PaneVisible(bool visible) = 0;
    virtual bool PaneVisible() const = 0;
    // The pane's title, which follows the window's caption.
    virtual void Caption(const QString& caption) = 0;

Q_SIGNALS:
    // The pane was hidden (also by the trader closing it) or shown.
    void OnHidden();
    void OnShown();
};

}  // namespace zentor
