/*
 * Drives the workspace dialog through its modes for saving, setting the default and managing
 * layouts, against a real store and registry. The dialog reaches the rest of the program through a
 * Services struct, and the fixture fills its callbacks with recorders, so a test reads back which
 * states were saved, which layout was loaded and which messages were shown. Each test builds the
 * dialog, calls SetUp with a mode, then works the controls or their handlers. Answers to the
 * delete question are queued before the click that asks it.
 */
#include "shell/FrmManageWorkspace.h"

#include "base/ClsRegistry.h"
#include "shell/frmMsgBox.h"
#include "tests/shell/DockingFixture.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

using namespace zentor;
using zentor::test::DockingFixture;

namespace {

struct Message {
    QString text;
    QString title;
    bool error;
};

struct DialogFixture : DockingFixture {
    // No dockable windows are registered, only charts, because the dialog's saves are checked by
    // the chart symbols they store.
    DialogFixture() : DockingFixture({}, true) {}

    FrmManageWorkspace::Services services() {
        FrmManageWorkspace::Services s;
        // The services point into the fixture and their lambdas capture it, so the fixture has to
        // outlive the dialog; each test declares it first.
        s.store = &store;
        s.registry = &reg;
        s.msgBox = &box;
        s.shell = &shell;
        s.saveStates = [this](const QString& name) {
            // The name is recorded before the result is returned, so a save made to fail through
            // statesSave still adds an entry to savedStates.
            savedStates.push_back(name);
            return statesSave;
        };
        s.loadWorkspace = [this](const QString& name) { loaded.push_back(name); };
        s.messageBox = [this](const QString& text, const QString& title, bool error) {
            messages.push_back({text, title, error});
        };
        return s;
    }
    void layout(const QString& name) {
        // One value is enough to make the layout's key exist, which is what puts the name in the
        // dialog's list.
        reg.WriteRegValue(HKEY_CURRENT_USER, store.KeyPath(name), "_CHART", QStringLiteral("0"));
    }
    QStringList listed(FrmManageWorkspace& d) {
        QStringList names;
        for (int i = 0; i < d.lstWorkspace()->count(); ++i) names << d.lstWorkspace()->item(i)->text();
        return names;
    }
    void select(FrmManageWorkspace& d, const QString& name) {
        QListWidgetItem* item = d.lstWorkspace()->findItems(name, Qt::MatchExactly).value(0);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_NE(item, nullptr);
        item->setSelected(true);
        // Selecting an item from code is not a mouse click, so the click handler is called by
        // hand.
        d.lstWorkspace_Click();
    }
    void answer(const QString& caption) { zentor::test::answerWith(box, caption, &asked); }
    // Puts a folder that is not empty where the registry file was, so the store can no longer
    // write its file and the next change fails.
    void breakStoreFile() {
        QFile::remove(root.path("registry.json"));
        QDir().mkpath(root.path("registry.json/blocker"));
    }

    ClsRegistry reg{registry};
    frmMsgBox box{nullptr, "Zentor"};
    bool statesSave = true;
    std::vector<QString> savedStates;
    std::vector<QString> loaded;
    std::vector<Message> messages;
    QString asked;
};

}  // namespace

TEST(FrmManageWorkspace, ModesSetTheViewCaptionAndSize) {
    DialogFixture f;
    {
        FrmManageWorkspace d(f.services(), nullptr);
        // The dialog is never shown in this block, so isVisible would be false for every child;
        // isVisibleTo tells whether the child would appear along with the dialog.
        EXPECT_FALSE(d.Picture_SaveWrks()->isVisibleTo(&d));
        EXPECT_FALSE(d.Picture_ManageWrks()->isVisibleTo(&d));
        // An unknown mode is refused without spoiling the dialog: the next SetUp on the same
        // object succeeds.
        EXPECT_FALSE(d.SetUp("SOMETHING"));
        ASSERT_TRUE(d.SetUp("SAVE_WORKSPACE"));
        EXPECT_EQ(d.windowTitle(), "Save Workspace...");
        EXPECT_TRUE(d.Picture_SaveWrks()->isVisibleTo(&d));
        EXPECT_EQ(d.size(), QSize(260, 120));
        EXPECT_TRUE(d.txtName()->isEnabled());
        EXPECT_TRUE(d.CmdOkName()->isDefault());
        EXPECT_FALSE(d.CmdOkName()->isEnabled());
        d.txtName()->setText("Intraday");
        EXPECT_TRUE(d.CmdOkName()->isEnabled());
        EXPECT_EQ(d.CmdOkName()->text(), "&Ok");
        EXPECT_EQ(d.CmdOkName()->geometry(), QRect(32, 56, 81, 25));
    }
    {
        FrmManageWorkspace d(f.services(), nullptr);
        ASSERT_TRUE(d.SetUp("MANAGE_WORKSPACE"));
        EXPECT_EQ(d.windowTitle(), "Manage Workspace Layouts...");
        EXPECT_TRUE(d.Picture_ManageWrks()->isVisibleTo(&d));
        EXPECT_EQ(d.size(), QSize(373, 183));
        EXPECT_TRUE(d.CmdOk()->isDefault());
        EXPECT_FALSE(d.CmdOk()->isEnabled());
        EXPECT_FALSE(d.CmdDelete()->isEnabled());
        EXPECT_FALSE(d.CmdRename()->isEnabled());
        EXPECT_EQ(d.lstWorkspace()->count(), 0);  // no workspace key at all
    }
    // Setting the default saves at once under AppName and never shows the dialog.
    f.openChart(12);
    FrmManageWorkspace d(f.services(), nullptr);
    // False is not a failure here, unlike for the unknown mode above: it tells the caller there is
    // no dialog to show.
    EXPECT_FALSE(d.SetUp("SAVE_DEFAULT"));
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.windowTitle(), "Set as default...");
    EXPECT_FALSE(d.txtName()->isEnabled());
    EXPECT_EQ(f.savedStates, (std::vector<QString>{"Zentor\\Workspace Layouts\\ZentorPlatform"}));
    // The single open chart carries symbol 12, and it is stored under the value name "1".
    EXPECT_EQ(f.reg.GetRegValue(HKEY_CURRENT_USER, f.store.KeyPath("ZentorPlatform"), "1").toString(), "12");
    ASSERT_EQ(f.messages.size(), 1u);
    EXPECT_EQ(f.messages[0].text, "Worksapce save successfully.");
    EXPECT_EQ(f.messages[0].title, "Save Worksapce...");
    EXPECT_FALSE(f.messages[0].error);
}

TEST(FrmManageWorkspace, ListsLayoutsInReverseWithoutTheDefaultAndLoadsTheChosenOne) {
    DialogFixture f;
    for (const char* name : {"Alpha", "ZentorPlatform", "beta", "Gamma"}) f.layout(name);
    FrmManageWorkspace d(f.services(), nullptr);
    d.SetUp("MANAGE_WORKSPACE");
    // The lower-case "beta" shows that case does not decide the order: sorting capitals first and
    // reversing would put beta ahead of Gamma.
    EXPECT_EQ(f.listed(d), (QStringList{"Gamma", "beta", "Alpha"}));

    f.select(d, "beta");
    EXPECT_TRUE(d.CmdOk()->isEnabled());
    EXPECT_TRUE(d.CmdDelete()->isEnabled());
    // Shown first, since otherwise the later check that the dialog has closed would pass without
    // the click doing anything.
    d.show();
    d.CmdOk()->click();
    EXPECT_EQ(f.loaded, (std::vector<QString>{"beta"}));
    EXPECT_FALSE(d.isVisible());
}

TEST(FrmManageWorkspace, DeleteAsksAndReportsWhatReallyHappened) {
    DialogFixture f;
    f.layout("Alpha");
    f.layout("Beta");
    FrmManageWorkspace d(f.services(), nullptr);
    d.SetUp("MANAGE_WORKSPACE");

    f.select(d, "Alpha");
    f.answer("Cancel");
    d.CmdDelete_Click();
    EXPECT_EQ(f.asked, "Are you sure you want to delete these 'Alpha' layout?");
    EXPECT_EQ(f.listed(d), (QStringList{"Beta", "Alpha"}));
    EXPECT_TRUE(f.reg.KeyExists(HKEY_CURRENT_USER, f.store.KeyPath("Alpha")));

    // Alpha is still selected after the cancelled delete, so only a new answer is queued.
    f.answer("Delete");
    d.CmdDelete_Click();
    EXPECT_EQ(f.listed(d), (QStringList{"Beta"}));
    EXPECT_FALSE(f.reg.KeyExists(HKEY_CURRENT_USER, f.store.KeyPath("Alpha")));
    // Nothing is selected now: "Delete" only disables itself.
    d.CmdDelete_Click();
    EXPECT_FALSE(d.CmdDelete()->isEnabled());

    // A delete that fails keeps the entry and says so.
    f.breakStoreFile();
    f.select(d, "Beta");
    f.answer("Delete");
    d.CmdDelete_Click();
    EXPECT_EQ(f.listed(d), (QStringList{"Beta"}));
    // One message in total: the cancelled delete, the successful one and the one with nothing
    // selected all stayed silent.
    ASSERT_EQ(f.messages.size(), 1u);
    EXPECT_TRUE(f.messages[0].error);
    EXPECT_EQ(f.messages[0].text, "The layout 'Beta' could not be deleted.");
}

TEST(FrmManageWorkspace, AFailedSaveIsReportedAndEscCloses) {
    DialogFixture f;
    f.statesSave = false;
    {
        FrmManageWorkspace d(f.services(), nullptr);
        d.SetUp("SAVE_WORKSPACE");
        d.txtName()->setText("Night");
        d.CmdOkName()->click();
        ASSERT_EQ(f.messages.size(), 1u);
        EXPECT_TRUE(f.messages[0].error);
        EXPECT_EQ(f.messages[0].text, "The workspace 'Night' could not be saved.");
        // The dialog closes as accepted even when the save failed, so the result code does not
        // tell a caller whether anything was stored; the error message does.
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    {
        // A name holding "\" would reach into another key: refused, nothing stored.
        f.statesSave = true;
        FrmManageWorkspace d(f.services(), nullptr);
        d.SetUp("SAVE_WORKSPACE");
        d.txtName()->setText("a\\b");
        d.CmdOkName()->click();
        // The one entry is "Night" from the block above, recorded although that save failed. The
        // refused name never got as far as saveStates.
        EXPECT_EQ(f.savedStates.size(), 1u);
        EXPECT_TRUE(f.messages.back().error);
    }
    FrmManageWorkspace d(f.services(), nullptr);
    d.SetUp("MANAGE_WORKSPACE");
    d.show();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // The key goes to the list and not to the dialog, which covers Esc pressed while the list has
    // the focus.
    QApplication::sendEvent(d.lstWorkspace(), &esc);
    EXPECT_FALSE(d.isVisible());
}
