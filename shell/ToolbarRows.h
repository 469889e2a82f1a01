#pragma once

// The toolbar panes docked at the top of the main window share rows. Each toolbar keeps the length
// of its buttons; the toolbars take, in their order, as few rows as the window's width allows, and
// share them out as evenly as they can, so that no row holds one toolbar beside an empty band while
// the rows above stand full. The rows are laid out again when the window's width
// changes, when a toolbar pane is shown or hidden and when a toolbar's length changes, so a button
// goes behind its toolbar's overflow button only when one toolbar alone is wider than the window.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <vector>

class QDockWidget;
class QMainWindow;

namespace zentor {

class ToolbarRows final : public QObject {
    Q_OBJECT
public:
    explicit ToolbarRows(QMainWindow& main);

    // A toolbar pane's dock: shown, hidden or longer, it has the rows laid out again.
    void watch(QDockWidget* dock);
    // Lays the rows out now, as the window's present width allows.
    void arrange();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using Rows = std::vector<std::vector<QDockWidget*>>;

    // Once the events of the present change are through.
    void arrangeSoon();
    // The toolbar panes docked at the top, shown, in the order the trader sees them (row by row,
    // left to right), and the hidden ones docked there.
    void toolbarsAtTop(std::vector<QDockWidget*>& shown, std::vector<QDockWidget*>& hidden) const;
    // The width of the band at the top, and of the separator between two panes.
    int room() const;
    int separator() const;
    // The rows the shown toolbars take at the present width: as few as it allows, shared evenly.
    Rows wantedRows(const std::vector<QDockWidget*>& shown) const;
    // The rows as they are on screen.
    static Rows presentRows(const std::vector<QDockWidget*>& shown);
    void rebuild(const Rows& rows, const std::vector<QDockWidget*>& hidden);
    // The height the rows take together, the separators between them included.
    int rowsHeight(const Rows& rows, bool asShown) const;
    // The tallest other pane at the top (the charts' band) gives the rows the height they took
    // more, or takes back what they gave up, so the panes below the band keep their sizes.
    void keepBandBelow(int grown);
    // Each toolbar of a row at least the length of its buttons, each row its buttons' height.
    void fit(const Rows& rows);
    static int need(const QDockWidget* dock);

    QMainWindow& main_;
    std::vector<QPointer<QDockWidget>> docks_;
    QHash<const QDockWidget*, int> lengths_;  // each toolbar's length at the last laying out
    bool pending_ = false;
    bool arranging_ = false;
    int width_ = -1;
};

}  // namespace zentor
