#pragma once

// The stock filter ("Stock Filter!"): a modal dialog in which the trader picks a saved scrip list
// (`Combo_GroupMaster`) and a period (`ComDayFilter`, which fills `DTPStart` and `DTPEnd`), runs the
// scan of the current tab of `SSTab_FilterStock` (Search), sees the hits in the tab's grid
// `FlxCompanies`, saves them as a list (Save, with the group-name box `Frame_Groupname`) and
// exports the fifth tab's grid as an HTML page from its context menu `mnuStockFilter`.
//
// The rules are the stock filter's (stockfilter/); everything of the main window comes in through
// FrmStockFilterServices. Control arrays are controls of one object name with the property
// "index" (TxtValue, Label3, FlxCompanies, ProgressBar, Label_Totalprocess, TxtStocks).

#include "platform/DateTime.h"
#include "stockfilter/StockFilterRules.h"
#include "stockfilter/StockScans.h"

#include <QDialog>
#include <array>
#include <functional>

class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace zentor {

class PriceHistoryStore;
namespace db {
class Database;
}
namespace grid {
class FlexGrid;
class FlexGridModel;
}  // namespace grid

enum class StockFilterIcon { Critical, Exclamation, Information };

struct FrmStockFilterServices {
    db::Database& masterDb;  // MasterDB
    // The price-history store; nullptr while it is not open.
    std::function<PriceHistoryStore*()> history;
    std::function<dt::OleDate()> serverClock;
    QString programFolder;  // the export dialog's initial folder
    // A message box with an OK button (icon, text, title).
    std::function<void(StockFilterIcon icon, const QString& text, const QString& title)> message;
    // A question with Yes and No and the information icon; true for Yes.
    std::function<bool(const QString& text, const QString& title)> askYesNo;
    // The export's save dialog (initial folder, filter); empty when it ends without a file name.
    std::function<QString(const QString& initDir, const QString& filter)> exportPath;
    // MdlFlexGridHTML.SaveGridAsHTML.
    std::function<bool(const grid::FlexGridModel& grid, const QString& path)> saveGridAsHtml;
};

class FrmStockFilter : public QDialog {
    Q_OBJECT
public:
    static QString WindowName() { return QStringLiteral("FrmStockFilter"); }
    static inline const QString kExportFilter = QStringLiteral("Web Page, Complete(*.htm)|*.htm|All Files (*.*)|*.*");

    explicit FrmStockFilter(FrmStockFilterServices services, QWidget* parent = nullptr);
    ~FrmStockFilter() override;

    // Controls, by their names in the design.
    QTabWidget& SSTab_FilterStock() { return *tabs_; }
    QComboBox& Combo_GroupMaster() { return *groups_; }
    QComboBox& ComDayFilter() { return *period_; }
    QDateTimeEdit& DTPStart() { return *start_; }
    QDateTimeEdit& DTPEnd() { return *end_; }
    QGroupBox& Frame_FilterComp() { return *groupFrame_; }
    QGroupBox& Frame_Groupname() { return *nameFrame_; }
    QLineEdit& txtNewGroupName() { return *newName_; }
    QLineEdit& TxtValue(int index) { return *values_[static_cast<std::size_t>(index)]; }
    QLineEdit& TxtPrice2() { return *price2_; }
    QLineEdit& TxtOHErr() { return *ohErr_; }
    QLineEdit& TxtOLErr() { return *olErr_; }
    QLineEdit& TxtStocks(int tab) { return *tabControls_[static_cast<std::size_t>(tab)].stocks; }
    QProgressBar& ProgressBar(int tab) { return *tabControls_[static_cast<std::size_t>(tab)].progress; }
    QLabel& Label_Totalprocess(int tab) { return *tabControls_[static_cast<std::size_t>(tab)].percent; }
    grid::FlexGrid& FlxCompanies(int tab) { return *tabControls_[static_cast<std::size_t>(tab)].grid; }
    QComboBox& Combo_Pricechnage() { return *changeUnit_; }
    QComboBox& Combo_OH_Pricechnage() { return *ohUnit_; }
    QComboBox& Combo_OL_Pricechnage() { return *olUnit_; }
    QMenu& mnuStockFilter() { return *menu_; }

    // The window's own values that Search and the scans share.
    const QString& ScanType() const { return scanType_; }
    double ScanValue() const { return settings_.scanValue; }
    double ScanValueOL() const { return settings_.scanValueOL; }

    // Event handlers.
    void Combo_GroupMaster_Click();
    void ComDayFilter_Click();
    void cmdSearch_Click();
    void cmdSaveScrip_Click();
    void cmdRefresh_Click();
    void CmdCreate_Click();
    void CmdCancel_Click();
    void mnuExport_Click();
    // Enter in the group-name box.
    void txtNewGroupName_Enter();
    // The mouse over the fifth tab's boxes sets their tooltips.
    void TxtOHErr_MouseMove();
    void TxtOLErr_MouseMove();
    void TxtValue_MouseMove(int index);

    // The procedures the scans end in and the tab switch runs.
    void ShowScanResult();
    void SetGridLayout();
    void ApplyPeriod();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TabControls {
        grid::FlexGrid* grid = nullptr;
        QProgressBar* progress = nullptr;
        QLabel* percent = nullptr;
        QLineEdit* stocks = nullptr;
    };

    void buildTab(int tab);
    void LoadGroupList();
    void SSTab_FilterStock_Click();
    void unitChosen(stockfilter::UnitBox box);
    void runScan();
    void setProgress(int tab, int value, const QString& label);
    void showError(int number, const QString& description);
    void setSearchButtonsEnabled(bool on);
    bool saveUnderName(const QString& name);
    int currentTab() const;

    FrmStockFilterServices s_;
    QTabWidget* tabs_ = nullptr;
    QComboBox* groups_ = nullptr;
    QComboBox* period_ = nullptr;
    QDateTimeEdit* start_ = nullptr;
    QDateTimeEdit* end_ = nullptr;
    QGroupBox* groupFrame_ = nullptr;
    QGroupBox* nameFrame_ = nullptr;
    QLineEdit* newName_ = nullptr;
    QPushButton* search_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* refresh_ = nullptr;
    QPushButton* exit_ = nullptr;
    QPushButton* create_ = nullptr;
    QPushButton* cancel_ = nullptr;
    std::array<QLineEdit*, 6> values_{};
    std::array<QLabel*, 7> labels_{};  // Label3: 0, 1, 3, 4, 5 and 6
    QLineEdit* price2_ = nullptr;
    QLineEdit* ohErr_ = nullptr;
    QLineEdit* olErr_ = nullptr;
    QComboBox* changeUnit_ = nullptr;
    QComboBox* ohUnit_ = nullptr;
    QComboBox* olUnit_ = nullptr;
    std::array<TabControls, stockfilter::kTabCount> tabControls_{};
    QLabel* imageHigh_ = nullptr;
    QLabel* imageLow_ = nullptr;
    QLabel* imageEmt_ = nullptr;
    QMenu* menu_ = nullptr;

    QString scanType_;
    stockfilter::ScanSettings settings_;
    QStringList list_;  // ListRecordset: the chosen list's scrips
    int listTotal_ = 0;
};

}  // namespace zentor
