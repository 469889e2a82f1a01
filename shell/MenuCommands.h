#pragma once

// The main-menu commands that carry logic of their own: the scrip-master update, the index-watch
// switch, the status-bar switch and the Window-menu chart entries. Everything they reach outside
// the menu (downloads, windows, message boxes) comes in through `Hooks`, so the windows plug in as
// they are built and tests use plain fakes. Every step runs with its errors trapped: a step that
// fails, or whose hook is not set, is skipped and the command goes on.

#include "platform/DataRoot.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>

namespace zentor {

class MainMenu;

class MenuCommands {
public:
    enum class MessageIcon { Information, Error };

    struct Hooks {
        // Main.DownloadScripMaster: true when a fresh scrip master arrived.
        std::function<bool()> downloadScripMaster;
        // MdlStockQuote.LoadSymbolMaster: reloads the symbol store from the refreshed table.
        std::function<void()> loadSymbolMaster;
        // FrmStockPanel.Enter_tab: refills the scrip navigator.
        std::function<void()> refillScripNavigator;
        // A message box with one OK button.
        std::function<void(const QString& prompt, const QString& title, MessageIcon icon)> messageBox;
        // Shows FrmIndexWatch modeless and without owner / unloads it.
        std::function<void()> showIndexWatch;
        std::function<void()> unloadIndexWatch;
        // The loaded window with this window handle, or null; and showing its docking pane.
        std::function<QWidget*(std::int64_t handle)> windowForHandle;
        std::function<void(QWidget*)> showPane;
    };

    // `statusBar`: the main window's status bar (the status-bar switch hides and shows it).
    MenuCommands(MainMenu& menu, const DataRoot& root, QWidget* statusBar, Hooks hooks);

    // Wires the four commands to their menu items.
    void attach();

    void mnuUpdateScripMaster_Click();
    void mnuIndexWatch_Click();
    void mnuStatus_Bar_Click();
    void mnuChartList_Click(int index);

    Hooks& hooks() { return hooks_; }

    // A message box for the running program: QMessageBox, modal, over `owner`.
    static std::function<void(const QString&, const QString&, MessageIcon)> standardMessageBox(
        QWidget* owner);

private:
    MainMenu& menu_;
    const DataRoot& root_;
    QPointer<QWidget> statusBar_;
    Hooks hooks_;
};

}  // namespace zentor
