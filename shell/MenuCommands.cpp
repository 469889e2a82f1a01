/*
 * Carries out four main-menu commands by changing the menu item's state and calling out through
 * hooks. attach() ties each handler to its item, and the handlers break their work into separately
 * trapped steps, so that later steps still run after one has failed. The order of those steps
 * matters where one reads what another has written.
 */
#include "shell/MenuCommands.h"
#include "base/Trapped.h"
#include "shell/WindowHelpers.h"

#include "platform/Basic.h"
#include "settings_store/MdlINIReader.h"
#include "shell/MainMenu.h"

#include <QAction>
#include <QMessageBox>
#include <QWidget>
#include <cmath>
#include <utility>

namespace zentor {

namespace {

// Runs one step of a command; a failure (an empty hook included) skips just that step.
template <typename F>
void step(F&& f) {
    // Calling an empty std::function throws std::bad_function_call, which is how an unset hook
    // ends its own step alone.
    RunTrapped(std::forward<F>(f));
}

const QString kScripTitle = QStringLiteral("Update scrip master...");

}  // namespace

MenuCommands::MenuCommands(MainMenu& menu, const DataRoot& root, QWidget* statusBar, Hooks hooks)
    : menu_(menu), root_(root), statusBar_(statusBar), hooks_(std::move(hooks)) {}

// The commands capture this, so the object must live as long as the menu can trigger them.
void MenuCommands::attach() {
    menu_.setCommand(QStringLiteral("mnuUpdateScripMaster"), [this](int) { mnuUpdateScripMaster_Click(); });
    menu_.setCommand(QStringLiteral("mnuIndexWatch"), [this](int) { mnuIndexWatch_Click(); });
    menu_.setCommand(QStringLiteral("mnuStatus_Bar"), [this](int) { mnuStatus_Bar_Click(); });
    menu_.setCommand(QStringLiteral("mnuChartList"), [this](int index) { mnuChartList_Click(index); });
}

void MenuCommands::mnuUpdateScripMaster_Click() {
    QAction* item = menu_.action(QStringLiteral("mnuUpdateScripMaster"));
    step([&] { item->setEnabled(false); });
    // Stays false when the download throws or has no hook, so those cases end in the "not updated"
    // message too.
    bool updated = false;
    step([&] { updated = hooks_.downloadScripMaster(); });
    if (updated) {
        step([&] { hooks_.loadSymbolMaster(); });
        step([&] { hooks_.refillScripNavigator(); });
        step([&] {
            hooks_.messageBox(QStringLiteral("Scrip master update successfully..."), kScripTitle,
                              MessageIcon::Information);
        });
    } else {
        step([&] {
            hooks_.messageBox(QStringLiteral("Scrip master not updated..."), kScripTitle, MessageIcon::Error);
        });
    }
    // Runs after the message box step, whatever failed before, so the item does not stay disabled.
    step([&] { item->setEnabled(true); });
}

void MenuCommands::mnuIndexWatch_Click() {
    QAction* item = menu_.action(QStringLiteral("mnuIndexWatch"));
    bool visible = false;
    step([&] {
        visible = !MainMenu::checkMark(item);
        MainMenu::setCheckMark(item, visible);
    });
    // The index-watch window reads this key when it loads, so it is written first.
    step([&] {
        MdlINIReader::WriteIniValue(QStringLiteral("IndexWatch"), QStringLiteral("Visible"), visible,
                                    root_.path(QStringLiteral("\\settings\\Others.ini")));
    });
    if (visible)
        step([&] { hooks_.showIndexWatch(); });
    else
        step([&] { hooks_.unloadIndexWatch(); });
}

void MenuCommands::mnuStatus_Bar_Click() {
    if (!statusBar_) return;
    // isHidden() tells whether the bar itself was hidden, where isVisible() would also be false
    // while the main window is not shown. The mark is then taken from the resulting state.
    statusBar_->setVisible(statusBar_->isHidden());
    MainMenu::setCheckMark(menu_.action(QStringLiteral("mnuStatus_Bar")), !statusBar_->isHidden());
}

void MenuCommands::mnuChartList_Click(int index) {
    const QString tag = MainMenu::tagOf(menu_.action(QStringLiteral("mnuChartList"), index));
    // The limit lies just below 2^53, up to which a double holds whole numbers exactly, so the
    // cast below loses nothing. A Tag of 1234.5 differs from its floor 1234 and is turned away.
    const std::optional<double> number = basic::strictNumber(tag);
    // A Tag that is no window handle names no window.
    if (!number || *number != std::floor(*number) || std::abs(*number) > 9.0e15) return;
    step([&] {
        QWidget* window = hooks_.windowForHandle(static_cast<std::int64_t>(*number));
        if (window) hooks_.showPane(window);
    });
}

std::function<void(const QString&, const QString&, MenuCommands::MessageIcon)>
MenuCommands::standardMessageBox(QWidget* owner) {
    // The returned function may outlive the owner; the guarded pointer then turns null and the box
    // has no parent.
    QPointer<QWidget> parent(owner);
    return [parent](const QString& prompt, const QString& title, MessageIcon icon) {
        if (icon == MessageIcon::Information)
            MdlMessageBox::Show(parent, QMessageBox::Information, title, prompt);
        else
            MdlMessageBox::Show(parent, QMessageBox::Critical, title, prompt);
    };
}

}  // namespace zentor
