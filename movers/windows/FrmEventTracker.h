#pragma once

// The movers window ("Event Tracker"): a dockable pane with a tab strip of four movers views (day
// and week ranges, day, five-day and 52-week gainers and losers) over two grids side by side. A tab
// click builds the view's lists (movers/MoversBuild.h), the 1500 ms timer keeps the rows current
// (movers/MoversRefresh.h). A double click, or Up, Down and Enter, hand the picked row's scrip to
// the active chart; the right button's popup opens a new chart for the row or adds it to the
// favourites.

#include "movers/MoversBuild.h"
#include "movers/MoversGrid.h"
#include "movers/MoversRefresh.h"

#include <QIcon>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QTabBar;
class QTimer;

namespace zentor {

namespace grid {
class FlexGrid;
}

class PriceHistoryStore;
class QuoteStore;

struct FrmEventTrackerServices {
    QuoteStore& quotes;
    // The price-history store; nothing while none is open.
    std::function<PriceHistoryStore*()> history;
    // The server's date, yyyymmdd.
    std::function<std::int32_t()> today;
    std::function<bool()> isBroadcastConnected;
    // Writes the Symbol and then the Tag of the active chart control; throws a BasicError when no
    // chart window has become active.
    std::function<void(const QString& symbol, const QString& tag)> setActiveChart;
    // MdlChart.OpenChartWindow: a new, shown chart window for a symbol number (0: without a scrip).
    std::function<void(std::int32_t symbol)> openChartWindow;
    // MdlGroup.AddScripToFavorites, which reports its own outcome.
    std::function<void(std::int32_t symbol)> addScripToFavorites;
    // A picture of the main window's image list by its key.
    std::function<QIcon(const QString& key)> menuPicture;
    // The critical-error box: text, title (the failure's number).
    std::function<void(const QString& text, const QString& title)> criticalBox;
    // Lets pending window events run.
    std::function<void()> yield;
    // The check mark of the main window's "&Event Tracker".
    std::function<void(bool checked)> setMenuCheck;
};

class FrmEventTracker : public QWidget {
    Q_OBJECT
public:
    static QString WindowName() { return QStringLiteral("FrmEventTracker"); }

    explicit FrmEventTracker(FrmEventTrackerServices services, QWidget* parent = nullptr);
    ~FrmEventTracker() override;

    // The colour values (decimal texts of colour numbers), set at load.
    const MoversColours& colours() const { return colours_; }
    // The row last picked in either grid.
    QString SelectedScripName;
    QString SelectedSymbolCode;
    std::int32_t SelectedRow = 0;

    // The eight layouts.
    void LayoutChangesGrid1();
    void LayoutChangesGrid2();
    void LayoutTopGLGrid1();
    void LayoutTopGLGrid2();
    void Layout5dTopGLGrid1();
    void Layout5dTopGLGrid2();
    void Layout52wTopGLGrid1();
    void Layout52wTopGLGrid2();
    // The layout of a tab on grid 1 or 2; a key that is none of the four does nothing.
    void Layout(const QString& key, int gridNumber);
    void FitColumnsGrid1();
    void FitColumnsGrid2();
    void SetMenuIcons();

    // Builds a tab's lists (the tab strip's click).
    void BuildMovers(const QString& key);
    void tbsEventTrack_Click(int tab);
    // One refresh of timTimer.
    void timTimer_Timer();
    // The grids' handlers (gridNumber 1 or 2).
    void FlxEventTrack_MouseDown(int gridNumber, Qt::MouseButton button, int mouseRow, int mouseCol,
                                 const QPoint& globalPos);
    void FlxEventTrack_DblClick(int gridNumber);
    void FlxEventTrack_KeyDown(int gridNumber, int keyCode);
    void mnuNewChart_Click();
    void mnuAddFavorites_Click();
    void FDPane1_OnShown();
    void FDPane1_OnHidden();

    grid::FlexGrid& FlxEventTrack1() { return *grid1_; }
    grid::FlexGrid& FlxEventTrack2() { return *grid2_; }
    QTabBar& tbsEventTrack() { return *tabs_; }
    QMenu& mnuGetMenu() { return *menu_; }
    QAction& mnuNewChart() { return *newChart_; }
    QAction& mnuAddFavorites() { return *addFavorites_; }
    QTimer& timTimer() { return *timer_; }
    // The key of the selected tab.
    QString SelectedTabKey() const;
    const MoversBuilder& builder() const { return *builder_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    grid::FlexGrid& gridOf(int gridNumber) { return gridNumber == 1 ? *grid1_ : *grid2_; }
    void fitColumns(grid::FlexGrid& grid);
    int unit() const;
    // The first and last rows a grid has on screen (first > last: none).
    std::pair<int, int> shownRows(const grid::FlexGrid& g) const;
    void showRows(int gridNumber);
    // The rows a grid shows that the last build has not written yet are written.
    void fillShown(int gridNumber);
    void handToChart();
    void pump();

    FrmEventTrackerServices s_;
    MoversColours colours_;
    QTabBar* tabs_ = nullptr;
    grid::FlexGrid* grid1_ = nullptr;
    grid::FlexGrid* grid2_ = nullptr;
    QLabel* imageHigh_ = nullptr;
    QLabel* imageLow_ = nullptr;
    QLabel* imageEqual_ = nullptr;
    QTimer* timer_ = nullptr;
    QMenu* menu_ = nullptr;
    QAction* newChart_ = nullptr;
    QAction* addFavorites_ = nullptr;
    std::unique_ptr<MoversGrid> cells1_;
    std::unique_ptr<MoversGrid> cells2_;
    std::unique_ptr<MoversBuilder> builder_;
    std::unique_ptr<MoversRefresh> refresh_;
};

}  // namespace zentor
