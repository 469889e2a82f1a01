#pragma once

// The market strategy tracker: a dockable pane listing the day's entries of the MarketStrategy
// table in entry-time order. A double click, or Up, Down and Enter in the grid, hand the row's
// scrip to the active chart window. Its strategy settings frame stays hidden; only its six ratio
// boxes are filled from Strategy.ini.

#include "platform/DateTime.h"

#include <QWidget>
#include <functional>

class QComboBox;
class QFrame;
class QLineEdit;
class QTabBar;
class QTimer;

namespace zentor {

namespace db {
class Database;
}
namespace grid {
class FlexGrid;
}

struct FrmMarketStrategyServices {
    db::Database& masterDb;
    std::function<dt::OleDate()> serverClock;
    QString strategyIni;  // settings/Strategy.ini
    // Writes the Symbol and then the Tag of the active chart control; throws (a BasicError) when
    // no chart window is active.
    std::function<void(const QString& symbol, const QString& tag)> setActiveChart;
    // The critical-error box: text, title (the failure's number).
    std::function<void(const QString&, const QString&)> criticalBox;
    std::function<void()> yield;
};

class FrmMarketStrategy : public QWidget {
    Q_OBJECT
public:
    explicit FrmMarketStrategy(FrmMarketStrategyServices services, QWidget* parent = nullptr);

    void InitStrategyGrid();
    void ResizeStrategyColumns();
    void LoadStrategyTracker();
    void GetStrategySettings(const QString& strategyName);
    void tbsStrategy_Click(int tab);
    void FlxStrategy_DblClick();
    void FlxStrategy_KeyDown(int keyCode);

    grid::FlexGrid* grid() const { return grid_; }
    QFrame* strategyFrame() const { return frame_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void handToChart(int row);
    void pump();

    FrmMarketStrategyServices s_;
    QTabBar* tabs_ = nullptr;
    grid::FlexGrid* grid_ = nullptr;
    QTimer* timer_ = nullptr;
    QFrame* frame_ = nullptr;
    QComboBox* strategies_ = nullptr;
    std::vector<QLineEdit*> ratios_;
    // The row last taken from the grid, with its scrip name and code.
    int lastRow_ = 0;
    QString lastName_;
    QString lastCode_;
};

}  // namespace zentor
