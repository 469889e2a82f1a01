#pragma once

// The workspace dialog: saves the main window's arrangement under a name, sets the default
// workspace, and lists, loads and deletes saved layouts. Made afresh for every use.

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace zentor {

class ClsRegistry;
class DockFrame;
class WorkspaceStore;
class frmMsgBox;
struct ShellState;

class FrmManageWorkspace : public QDialog {
    Q_OBJECT
public:
    struct Services {
        WorkspaceStore* store = nullptr;
        ClsRegistry* registry = nullptr;
        frmMsgBox* msgBox = nullptr;
        const ShellState* shell = nullptr;
        // DockFrame::SaveStates with the layout's states name.
        std::function<bool(const QString& statesName)> saveStates;
        // The four steps of loading a named layout.
        std::function<void(const QString& name)> loadWorkspace;
        // The platform's standard message box; `error` picks the error icon over the information one.
        std::function<void(const QString& text, const QString& title, bool error)> messageBox;
    };

    FrmManageWorkspace(Services services, QWidget* owner);

    // Sets the dialog up for a mode: "SAVE_WORKSPACE" and "MANAGE_WORKSPACE" are then shown modal;
    // "SAVE_DEFAULT" saves under AppName at once and is never shown; any other text does nothing.
    void Form_Types(const QString& FormOptions);
    // The set-up alone; true when the mode is to be shown.
    bool SetUp(const QString& FormOptions);

    QWidget* Picture_SaveWrks() const { return saveView_; }
    QWidget* Picture_ManageWrks() const { return manageView_; }
    QLineEdit* txtName() const { return txtName_; }
    QPushButton* CmdOkName() const { return cmdOkName_; }
    QPushButton* CmdCancel() const { return cmdCancel_; }
    QListWidget* lstWorkspace() const { return lstWorkspace_; }
    QPushButton* CmdOk() const { return cmdOk_; }
    QPushButton* CmdRename() const { return cmdRename_; }
    QPushButton* CmdDelete() const { return cmdDelete_; }
    QPushButton* cmdClose() const { return cmdClose_; }

    void CmdOkName_Click();
    void CmdOk_Click();
    void CmdDelete_Click();
    void lstWorkspace_Click();

private:
    void Form_Load();
    QString selectedName() const;

    Services services_;
    QWidget* saveView_;
    QWidget* manageView_;
    QLabel* label1_;
    QLineEdit* txtName_;
    QPushButton* cmdOkName_;
    QPushButton* cmdCancel_;
    QListWidget* lstWorkspace_;
    QPushButton* cmdOk_;
    QPushButton* cmdRename_;
    QPushButton* cmdDelete_;
    QPushButton* cmdClose_;
};

}  // namespace zentor
