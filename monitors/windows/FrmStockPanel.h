#pragma once

// The scrip navigator ("StockPanel"): the active scrips of the master database as a two-level
// outline under five tabs (`tbsCompanies`), narrowed by the find box `TxtFind`; opens charts,
// switches the active chart (double click, Up, Down, Enter) and keeps the favourites through its
// pop-up menu `mnuGetMenu`. The statements bind the find text (ScripNavigator.h).

#include "monitors/ScripNavigator.h"

#include <QIcon>
#include <QWidget>
#include <cstdint>
#include <functional>

class QAction;
class QGroupBox;
class QLineEdit;
class QMenu;
class QTabBar;
class QTableView;

namespace zentor {

namespace db {
class Database;
}
namespace grid {
class FlexGrid;
}

struct FrmStockPanelServices {
    db::Database& masterDb;
    // MdlChart.OpenChartWindow("FrmChart", symbol number).
    std::function<void(std::int32_t symbol)> openChart;
    // ActiveChartControl.Tag = tag; false when there is no active chart (nothing is set).
    std::function<bool(const QString& tag)> setActiveChartTag;
    std::function<bool()> hasActiveChart;
    std::function<void(std::int32_t symbol)> addFavorite;
    std::function<void(std::int32_t symbol)> removeFavorite;
    std::function<void(std::int32_t panel, const QString& text)> setPanelText;
    std::function<QIcon(const QString& key)> menuPicture;
    std::function<void(QWidget* window, QTableView* grid)> wheelHook;
    std::function<void()> wheelUnHook;
    // A message box with the critical icon (text, title).
    std::function<void(const QString& text, const QString& title)> showError;
    // The check mark of the main window's "&Stock Panel".
    std::function<void(bool checked)> setMenuCheck;
};

class FrmStockPanel : public QWidget {
    Q_OBJECT
public:
    static QString WindowName() { return QStringLiteral("FrmStockPanel"); }

    explicit FrmStockPanel(FrmStockPanelServices services, QWidget* parent = nullptr);
    ~FrmStockPanel() override;

    // Refills the navigator for the selected tab, as a click on the tab strip does.
    void Enter_tab();
    // A new symbol master: the navigator is refilled once the events of the moment have run when
    // it is on screen, else when it is next shown. With a master of a hundred thousand contracts
    // the outline is a noticeable part of the login.
    void ReloadWhenShown();

    // The texts of the row last chosen: column 0 and column 1 (the symbol number; empty on a node).
    QString COMP;
    QString COMPTAG;

    grid::FlexGrid& grid() { return *grid_; }
    QTabBar& tabs() { return *tabs_; }
    QLineEdit& findBox() { return *find_; }
    QMenu& popupMenu() { return *menu_; }
    QAction* menuItem(const QString& name) const;
    QString selectedTabKey() const;

    void FDPane1_OnShown();
    void FDPane1_OnHidden();

    // The pop-up menu's commands.
    void mnuNewChart_Click();
    void mnuAddFavorites_Click();
    void mnuRemoveFavorites_Click();
    // What the right button does before the menu opens (captions and visibility).
    void PrepareMenu();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void InitGrid();
    // The names column reaches the grid's right edge: no narrower than its design width, and as
    // wide as the pane lets the grid be, so a long name is not cut beside empty room.
    void fitNameColumn();
    void SetMenuIcons();
    void LoadScripList(const QString& tabKey);
    void BuildScripTree(std::vector<NavigatorStagingRow> staging, const QString& tabKey);
    void gridKey(int key);
    void chooseScripRow(int row, bool switchChart);
    // "Add To Favorites" on every tab but Favorites, "Remove From Favorites" there only.
    void showFavouriteItems();
    bool isNodeRow(int row) const;

    FrmStockPanelServices s_;
    QTabBar* tabs_ = nullptr;
    QGroupBox* frame_ = nullptr;
    QLineEdit* find_ = nullptr;
    grid::FlexGrid* grid_ = nullptr;
    QMenu* menu_ = nullptr;
    bool reloadPending_ = false;
};

}  // namespace zentor
