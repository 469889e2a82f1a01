#pragma once

// The group manager ("Group manager"): the trader's watch lists in the master database. Groups are
// created, renamed and deleted here, filled with scrips chosen through a cascade of six lists or
// pasted from the clipboard, emptied, and sent to the market watch in place of its rows (Export) or
// after them (Append). The groups and members live in the database only; the window keeps its
// current group and the state of a pending rename.
//
// GroupManager owns the program's one instance: the main window's "&Group Manager" item, the
// standard toolbar and the market watch's "&Groups" command all show the same window. Opened from
// the market watch, the window carries the market watch's name as its tag, which enables Export and
// Append and unloads the window after either.

#include "marketwatch/WatchListStore.h"
#include "marketwatch/windows/FrmMarketWatch.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace zentor {

namespace grid {
class FlexGrid;
}

struct FrmGroupsServices {
    WatchListStore& store;
    MessageBoxFn messageBox;
    // FrmMarketWatch.RaiseGroupMasters(group id, group name, append) of the program's market watch.
    std::function<void(std::int32_t groupId, const QString& groupName, bool append)> raiseGroupMasters;
    // The clipboard's text; empty: the desktop clipboard.
    std::function<QString()> clipboardText;
    // MdlWheelHook.WheelHook / WheelUnHook; empty: no wheel routing.
    std::function<void(QWidget* window, QTableView* grid)> wheelHook;
    std::function<void()> wheelUnHook;
    // Lets pending window events run (during a paste); empty: QCoreApplication::processEvents.
    std::function<void()> doEvents;
};

class FrmGroups final : public QDialog {
    Q_OBJECT
public:
    // The window's load: both grids laid out, the groups listed, the exchange list filled and its
    // cascade run.
    FrmGroups(const FrmGroupsServices& services, QWidget* owner);
    ~FrmGroups() override;

    // The window's tag: the market watch's name when the market watch opened it.
    QString Tag;

    std::int32_t CurGroupID() const { return curGroupID_; }
    const QString& CurGroupName() const { return curGroupName_; }
    bool CurGroupIsLocked() const { return curGroupIsLocked_; }
    const QString& GroupAction() const { return groupAction_; }

    // ---- Buttons and events (public so the tests drive them as the trader does)
    void CmdCreatGroup_Click();
    void CmdEdit_Click();
    void CmdDelete_Click();
    void CmdClear_Click();
    void CmdClearALL_Click();
    void CmdClose_Click();
    void cmdExportoMarketWatch_Click() { sendToMarketWatch(false); }
    void cmdAppendtoMarketWatch_Click() { sendToMarketWatch(true); }
    void CmdAdd_Click();
    void CmdClipboard_Click();
    void FlxGroup_Click();
    void cboExchange_Click();
    void cboInstName_Click();
    void cboSymbol_Click();
    void cboOptionType_Click();
    // Every time the window becomes active: Export and Append by the tag.
    void Form_Activate();

    grid::FlexGrid& FlxGroup() { return *flxGroup_; }
    grid::FlexGrid& FlxScrip() { return *flxScrip_; }
    QComboBox* combo(const char* name) const;
    QPushButton* button(const char* name) const;
    QLineEdit* TxtGroupName() const { return txtGroupName_; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Design_FlxGroup();
    void Design_FlxScrip();
    void LoadGroupMasters();
    void LoadGroupScrips(const QString& groupName);
    void ApplyGroupAction();
    void createGroup();
    void renameGroup();
    void deleteGroup();
    void RemoveScripFromGroup(std::int32_t groupId, std::int32_t scripId);
    // Reports a member change the store refused (read-only group: "Unable to " + refused) or that
    // failed; true when the change was made.
    bool memberChanged(GroupChange change, const QString& refused);
    void sendToMarketWatch(bool append);
    void chooseGroupRow(int row);
    // CurGroupID and CurGroupName from the group grid's current row; no name when no data row is
    // current.
    void takeGroupRow(bool upperCase);
    void setGroupButtons();
    void FillExchanges();
    void FillInstNames();
    void FillSymbols();
    void FillExpiryDates();
    void FillOptionTypes();
    void FillStrikePrices();
    void selectFirst(QComboBox* list, void (FrmGroups::*click)());
    std::int32_t lookUpScrip(const QString& symbol, const QString& exchange, const QString& instrument,
                             const QString& expiry, const QString& optionTypeText, const QString& strikeText);
    bool onGroupKey(int key);
    void makeDefault(QPushButton* b);
    void message(const QString& text, const QString& title, int icon);
    void databaseError(const QString& title, int icon);
    void readOnly(const QString& what);
    void doEvents();

    FrmGroupsServices s_;
    std::int32_t curGroupID_ = 0;
    QString curGroupName_;
    bool curGroupIsLocked_ = false;
    QString groupAction_;

    QLineEdit* txtGroupName_ = nullptr;
    QComboBox* cboExchange_ = nullptr;
    QComboBox* cboInstName_ = nullptr;
    QComboBox* cboSymbol_ = nullptr;
    QComboBox* cboExpiryDate_ = nullptr;
    QComboBox* cboOptionType_ = nullptr;
    QComboBox* cboStrikePrice_ = nullptr;
    QPlainTextEdit* txtMultCompany_ = nullptr;
    grid::FlexGrid* flxGroup_ = nullptr;
    grid::FlexGrid* flxScrip_ = nullptr;
    QPushButton* cmdCreatGroup_ = nullptr;
    QPushButton* cmdAdd_ = nullptr;
    QPushButton* cmdEdit_ = nullptr;
    QPushButton* cmdDelete_ = nullptr;
    QPushButton* cmdClipboard_ = nullptr;
    QPushButton* cmdExport_ = nullptr;
    QPushButton* cmdAppend_ = nullptr;
    QPushButton* cmdClear_ = nullptr;
    QPushButton* cmdClearAll_ = nullptr;
    QPushButton* cmdClose_ = nullptr;
};

// The program's one group manager window, loaded on first use and again after it unloaded itself.
class GroupManager {
public:
    explicit GroupManager(FrmGroupsServices services) : services_(std::move(services)) {}
    GroupManager(const GroupManager&) = delete;
    GroupManager& operator=(const GroupManager&) = delete;
    ~GroupManager();

    // Shows the window without blocking, over `owner`. A non-empty tag is set on the window (the
    // market watch passes its name); an empty one leaves the tag as it is.
    FrmGroups* Show(QWidget* owner, const QString& tag = {});
    // The loaded window; null when it is not loaded.
    FrmGroups* window() const { return window_; }

private:
    FrmGroupsServices services_;
    QPointer<FrmGroups> window_;
};

}  // namespace zentor
