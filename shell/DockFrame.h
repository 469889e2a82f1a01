#pragma once

// The docking kit of the main window, on QDockWidget. Every dockable window sits in one pane
// (DockPane, the window's FDPane1); the frame (DockFrame, the main window's DockFrame1) makes the
// panes, clears the arrangement and saves and loads it by name.
//
// A pane's Init* settings and its pin state are recorded and take effect when the pane is placed:
// the first time it is shown after it was made or after ClearLayout. A pane placed by LoadStates
// keeps the loaded place; a later layout then only shows or hides it.
//
// Placement from the settings:
//   DockToLeft/Top/Right/Bottom, no reference: docked along that edge of the main window;
//   the same with a reference that is docked: beside the reference in its dock area (after it);
//   DockToNone with a docked reference: a tab in the reference's place;
//   DockToNone without a reference, or with a floating or unplaced one: floating;
//   a pane that is its own reference keeps the placement it already has (placed afresh from its
//   style alone when it has none).
// InitDockHW is in pixels (32-bit): the width of a pane docked left or right, the height of one
// docked at the top or bottom, the width of a floating pane; the main window clamps it. A tabbed
// pane takes its reference's size and ignores it.
// PinState: Pinned panes stay in the dock areas (closable and movable, not floatable by the
// trader); UnPinned panes may also be torn off to float. PinDisabled fixes the pane in place.

#include <QDockWidget>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class QMainWindow;
class QWidget;

namespace zentor {

class RegistryStore;
class ToolbarRows;

enum class DockStyle : std::int32_t {
    DockToLeft = 0,
    DockToTop = 1,
    DockToRight = 2,
    DockToBottom = 3,
    DockToNone = 4
};
enum class PinType : std::int32_t { PinDisabled = 0, Pinned = 1, UnPinned = 2 };

class DockPane : public QObject {
    Q_OBJECT
public:
    // Made by DockFrame::CreatePane; the pane lives as long as its dock.
    DockPane(QMainWindow& main, QDockWidget* dock);

    QDockWidget* dock() const { return dock_; }

    void InitDockStyle(DockStyle style) { style_ = style; }
    DockStyle InitDockStyle() const { return style_; }
    // Null: no reference.
    void SetLayoutReference(DockPane* reference) { reference_ = reference; }
    DockPane* LayoutReference() const { return reference_; }
    // Pixels; a negative size raises BasicError 5 and leaves the setting as it was.
    void InitDockHW(std::int32_t size);
    std::int32_t InitDockHW() const { return size_; }
    void PinState(PinType pin);
    PinType PinState() const { return pin_; }

    // Shown (placing the pane first when it has no place yet, its tab brought to the front) or
    // hidden.
    void PaneVisible(bool visible);
    bool PaneVisible() const;
    // The shown, docked pane's tab in front of the panes stacked with it.
    void BringToFront();

    // Sizes the shown, docked pane again as its settings ask: a toolbar band to its buttons' length,
    // another pane to its size when that is at most half the main window.
    void keepRequestedSize();
    // Whether the pane's size asks for more than half the main window (the charts' band, "W").
    bool asksForWholeWindow() const;

    bool placed() const { return placed_; }
    void setPlaced(bool placed) { placed_ = placed; }

    // The size the window was made at: what the pane opens at when its settings give no size.
    void setDesignSize(const QSize& size) { designSize_ = size; }

    // The trader's close box: when set, it replaces hiding the pane (it runs once the close event
    // is over, and the pane stays as it is unless the hook closes its window).
    std::function<void()> closeRequest;

Q_SIGNALS:
    // The pane was hidden (also by the trader closing it) or shown; a window's menu item follows.
    void OnHidden();
    void OnShown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    bool docked() const;
    // The pane's size across its dock area when shown: the settings' size, else the design's.
    std::int32_t dockedExtent(Qt::Orientation across) const;
    // A floating pane opens at its design size inside the main window, below its menu bar.
    void fitFloating();
    // A toolbar band's toolbar at a side stands upright.
    void fitToolbarTo(Qt::DockWidgetArea area);
    // A toolbar's pane (its window named "FrmToolbar..."): a thin band of its own.
    bool isToolbarBand() const;
    // A pane shown in that dock area that is not a toolbar's; null when there is none.
    QDockWidget* shownPaneIn(Qt::DockWidgetArea area) const;
    // Tells OnShown or OnHidden when the pane's visibility differs from what was last told.
    void report();

    QMainWindow& main_;
    QPointer<QDockWidget> dock_;
    DockStyle style_ = DockStyle::DockToNone;
    QPointer<DockPane> reference_;
    std::int32_t size_ = 0;
    PinType pin_ = PinType::Pinned;
    bool placed_ = false;
    // The docked size waits for the pane to be shown: a hidden dock takes no size.
    bool sizePending_ = false;
    QSize designSize_;
    bool reported_ = false;
};

class DockFrame {
public:
    DockFrame(QMainWindow& main, RegistryStore& registry);
    ~DockFrame();
    DockFrame(const DockFrame&) = delete;
    DockFrame& operator=(const DockFrame&) = delete;

    QMainWindow& mainWindow() const { return main_; }

    // Puts the window into a new pane whose dock carries `objectName` (stable across runs, so saved
    // states find it again) and `caption`. The pane starts hidden; when saved states loaded
    // earlier know the dock, it takes that place at once.
    DockPane* CreatePane(QWidget* window, const QString& objectName, const QString& caption);
    // Removes the pane and deletes its dock together with the window in it.
    void DestroyPane(DockPane* pane);

    // Forgets every pane's place: the next show places it afresh from its Init settings.
    void ClearLayout();
    // After a layout: the toolbars at the top share their rows again (ToolbarRows), and every
    // shown pane has the size its settings ask for again (a later pane's size may have taken it),
    // the band that asked for the whole window keeping the rest.
    void KeepRequestedSizes();

    // The arrangement of all panes, kept in the per-user registry under "Software\" + name, the
    // same key as the workspace's chart list. False when it could not be written or read.
    bool SaveStates(const QString& name);
    bool LoadStates(const QString& name);

    static QString StatesValueName() { return QStringLiteral("DockFrameStates"); }

private:
    QMainWindow& main_;
    RegistryStore& registry_;
    std::vector<QPointer<DockPane>> panes_;
    ToolbarRows* toolbarRows_ = nullptr;  // a child of the main window
};

}  // namespace zentor
