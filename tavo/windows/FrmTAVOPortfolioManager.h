#pragma once

// The portfolio window ("TAVO - Portfolio Manager"): every option-spread portfolio as one row of the
// grid `FlxPortfolioManager`, refreshed and stepped by the 500 ms timer `timTimer`; a click on a
// row's Start/Stop picture starts or stops its portfolio after a question; the pop-up menu `mnuTAVO`
// holds the portfolio commands (the entry dialog, the table update, the upload of the defaults, the
// deletion, the download of the server's portfolios, start and stop of one or all, refresh).
//
// The window holds widgets and calls the logic of tavo/: TAVOPortfolioTick (the tick on the grid),
// TAVOPortfolioCommands, the exchange with the server and the increment tables. Everything of the
// main window (message boxes, menu pictures, the menu item's check mark, the server's address and
// the product key) comes in through FrmTAVOPortfolioManagerServices.

#include "tavo/TAVOPortfolioGrid.h"
#include "tavo/windows/frmTAVOStrategy.h"

#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class QTimer;

namespace zentor {

class BlockingFetch;
class PortfolioEngine;
class TAVOUploadPort;
struct TAVOServices;
namespace grid {
class FlexGrid;
}

struct FrmTAVOPortfolioManagerServices {
    const TAVOServices& tavo;
    PortfolioEngine& engine;
    BlockingFetch& fetch;      // FrmDownloadManager.GetDownloadURL
    TAVOUploadPort& upload;    // the upload's transport
    std::function<QString()> serverBaseUrl;
    std::function<QString()> productKey;
    std::function<bool()> appHalted;
    TAVOMsgCstm msgCstm;
    // The system message box with Yes and No and the question icon: true for Yes.
    std::function<bool(const QString& text, const QString& title)> askYesNo;
    // A plain message box with one OK button (icon 0 none, 2 information).
    std::function<void(const QString& text, const QString& title, int icon)> messageBox;
    // The picture of a key of the main window's menu image list; empty: none.
    std::function<QIcon(const QString& key)> menuPicture;
    // The check mark of the main window's "&TAVO - Portfolio Manager".
    std::function<void(bool checked)> setMenuCheck;
    // Gives the focus back to the main window (the entry dialog's Cancel).
    std::function<void()> focusMainWindow;
};

class FrmTAVOPortfolioManager final : public QWidget {
    Q_OBJECT
public:
    static QString WindowName() { return QStringLiteral("FrmTAVOPortfolioManager"); }

    // The window's load: the menu pictures, the grid's layout, the pop-up menu; the timer runs from
    // now on.
    explicit FrmTAVOPortfolioManager(FrmTAVOPortfolioManagerServices services, QWidget* parent = nullptr);
    ~FrmTAVOPortfolioManager() override;

    // ---- The tick and the grid
    void timTimer_Timer();
    void Design_FlxPortfolioManager();
    void Resize_Design_FlxPortfolioManager();
    // A mouse press on the grid: the button, and the cell under the mouse (-1 off the cells).
    void FlxPortfolioManager_MouseDown(Qt::MouseButton button, int mouseRow, int mouseCol, const QPoint& globalPos);

    // ---- The pop-up menu's commands
    void mnuTAVOAdminOptionSpread_Click();
    void mnuTAVAdminIncremeitTableUpdate_Click();
    void mnuTAVOAdminSetDefault_Click();
    void mnuTAVODelete_Click();
    void mnuTAVOOptionSpread_Click();
    void mnuStart_Click();
    void mnuStop_Click();
    void mnuStartALL_Click();
    void mnuStopALL_Click();
    void mnuRefresh_Click();

    // The download of the server's portfolios (after the "Option Spread" question).
    void TAVOOptionSpreadDataFromServer();
    // The upload of the active portfolios as the server's defaults (after its question).
    void TAVOSetDefaultDataToServer();

    // The docking pane's events.
    void FDPane1_OnShown();
    void FDPane1_OnHidden();

    // ---- Controls, for the main window and tests
    grid::FlexGrid& FlxPortfolioManager() { return *grid_; }
    QMenu* mnuTAVO() const { return menu_; }
    QAction* menuItem(const QString& name) const;
    QTimer* timTimer() const { return timer_; }
    frmTAVOStrategy* entryDialog() const { return dialog_.data(); }
    // The four pictures of the Start/Stop cells.
    const QPixmap& imgStart() const { return imgStart_; }
    const QPixmap& imgStop() const { return imgStop_; }
    const QPixmap& imgStartAct() const { return imgStartAct_; }
    const QPixmap& imgStopAct() const { return imgStopAct_; }
    const TAVOPortfolioTick& tick() const { return tick_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The entry dialog's first place: centred on this window, its title bar on the screen below
    // the main window's menu bar. kTitleBarAllowance: a title bar's height before the dialog was
    // ever shown with its frame.
    void placeEntryDialog();
    static constexpr int kTitleBarAllowance = 32;

    class GridSink;

    void MenuIconList();
    void buildMenu();
    // The grid's current row (-1 for none) and the portfolio its "ID" cell names.
    int currentRow() const;
    std::int32_t rowPortfolio(int row) const;
    QString cellText(int row, int col) const;
    void showPicture(int row, const QPixmap& picture);
    void paintRowBase(int row);
    void logFailure(const QString& prefix, const QString& description, int number);
    QString baseUrl() const;

    FrmTAVOPortfolioManagerServices s_;
    TAVOPortfolioTick tick_;
    std::unique_ptr<GridSink> sink_;
    grid::FlexGrid* grid_ = nullptr;
    QMenu* menu_ = nullptr;
    QTimer* timer_ = nullptr;
    QPixmap imgStart_, imgStop_, imgStartAct_, imgStopAct_;
    QPointer<frmTAVOStrategy> dialog_;
};

}  // namespace zentor
