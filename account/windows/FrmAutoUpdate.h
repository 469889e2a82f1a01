#pragma once

#include "account/UpdateCheck.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace zentor {

class AccountPrompts;
class EventLog;
struct ShellState;

// What the new-version window needs of the main window.
struct AutoUpdateHooks {
    std::function<void(bool)> setCheckForUpdatesEnabled;  // the "Check for &Updates..." menu item
    std::function<void()> showLogin;                      // FrmLogin, modeless over the main window
    std::function<bool()> runUpgrade;                     // MdlSupportAssistant.RunUpgrade
};

// The new-version window: the offered or installed version, the release notes, and Install /
// Re-Install, Skip This Version and Remind Me Later. Filled and the notes fetched when it is made.
class FrmAutoUpdate final : public QDialog {
    Q_OBJECT
public:
    FrmAutoUpdate(UpdateCheck& check, AccountPrompts& prompts, EventLog& eventLog, ShellState& shell,
                  AutoUpdateHooks hooks, QWidget* owner);
    ~FrmAutoUpdate() override;

    // Shows the window modally over its owner until it is closed; an Update whose upgrade fails
    // brings it back with its Update button enabled.
    void ShowModal();
    // Fills the texts from the current update values.
    void Fill();

    bool upgradeRequested() const { return upgradeRequested_; }

private:
    void CmdUpdate_Click();
    void CmdRemindMeLater_Click(int index);

    UpdateCheck& check_;
    AccountPrompts& prompts_;
    EventLog& eventLog_;
    ShellState& shell_;
    AutoUpdateHooks hooks_;
    bool upgradeRequested_ = false;
    QLabel* lblTitileMessage_;
    QLabel* lblDetailsMessage_;
    QLabel* label4_;
    QPlainTextEdit* txtUpdateDetails_;
    QPushButton* cmdUpdate_;
};

}  // namespace zentor
