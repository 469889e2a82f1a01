// The group manager over a real master database: the cascade of lists, groups created, renamed
// and deleted (names with quotes included), locked groups, scrips added, removed and pasted, and
// the hand-over to the market watch.

#include "WatchWindowFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace zentor::test {
namespace {

class GroupManagerWindow : public WatchWindowFixture {
protected:
    GroupManagerWindow() {
        addStock(1, QStringLiteral("RELIANCE"));
        addStock(2, QStringLiteral("BAJAJAUTO"));
        addStock(3, QStringLiteral("TCS"));
        addStock(4, QStringLiteral("NIFTY"));
        addScrip(5, QStringLiteral("NSE"), QStringLiteral("INDEX"), QStringLiteral("EQUITY"),
                 QStringLiteral("NIFTY 50"));
        addScrip(6, QStringLiteral("NFO"), QStringLiteral("OPTIONS"), QStringLiteral("DERIVATIVES"),
                 QStringLiteral("NIFTY"), QStringLiteral("08JAN2026"), QStringLiteral("CE"),
                 QStringLiteral("22500"));
        addScrip(7, QStringLiteral("NFO"), QStringLiteral("OPTIONS"), QStringLiteral("DERIVATIVES"),
                 QStringLiteral("NIFTY"), QStringLiteral("08JAN2026"), QStringLiteral("PE"),
                 QStringLiteral("22500"));
        addScrip(8, QStringLiteral("NFO"), QStringLiteral("FUTURES"), QStringLiteral("DERIVATIVES"),
                 QStringLiteral("NIFTY"), QStringLiteral("29JAN2026"));
        watchlist = addGroup(QStringLiteral("WATCH"));
        addMembers(watchlist, {3});
        addGroup(QStringLiteral("EMPTY"));
    }

    FrmGroups& open(QWidget* owner = nullptr, const QString& tag = {}) { return *groups->Show(owner, tag); }
    // Chooses the group of that name with a click, as the trader does.
    void choose(FrmGroups& w, const QString& name) {
        const grid::FlexGridModel& m = w.FlxGroup().gridModel();
        for (int r = 1; r < m.rows(); ++r) {
            if (m.text(r, 2) == name) {
                w.FlxGroup().setCurrentCell(r, 2);
                w.FlxGroup_Click();
                return;
            }
        }
        FAIL() << "no group " << name.toStdString();
    }
    static QStringList items(QComboBox* c) {
        QStringList out;
        for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
        return out;
    }
    // Chooses an entry of a list as the trader does.
    static void pick(QComboBox* c, const QString& text) {
        c->setCurrentIndex(c->findText(text));
        Q_EMIT c->activated(c->currentIndex());
    }
    QStringList scripNames(FrmGroups& w) {
        return column(w.FlxScrip().gridModel(), 4).filter(QRegularExpression("."));
    }
    QStringList boxTexts() const {
        QStringList out;
        for (const Box& b : boxes) out << b.text;
        return out;
    }

    std::int32_t watchlist = 0;
};

TEST_F(GroupManagerWindow, LoadsGroupsAndRunsTheCascade) {
    FrmGroups& w = open();
    EXPECT_EQ(w.windowTitle(), "Group manager");
    // Groups with active members or none at all, by name; the id and lock columns are hidden.
    EXPECT_EQ(column(w.FlxGroup().gridModel(), 2),
              QStringList({"EMPTY", "FAVORITES", "Stock Recommendation", "WATCH"}));
    EXPECT_EQ(w.FlxGroup().gridModel().colWidth(0), 0);
    EXPECT_EQ(w.FlxGroup().gridModel().text(2, 0), "True");  // the fixed groups are locked
    EXPECT_EQ(w.FlxScrip().gridModel().rows(), 15);
    EXPECT_FALSE(w.button("cmdExportoMarketWatch")->isEnabled());
    EXPECT_TRUE(w.button("CmdAdd")->isDefault());

    QComboBox* exchange = w.combo("cboExchange");
    EXPECT_EQ(items(exchange), QStringList({"NSE", "NFO", "MCX"}));
    EXPECT_EQ(exchange->currentText(), "NSE");
    EXPECT_EQ(items(w.combo("cboInstName")), QStringList({"INDEX", "STOCK"}));
    EXPECT_EQ(w.combo("cboSymbol")->currentText(), "NIFTY 50");
    EXPECT_EQ(w.combo("cboOptionType")->currentText(), "XX");
    EXPECT_FALSE(w.combo("cboOptionType")->isEnabled());

    pick(w.combo("cboInstName"), QStringLiteral("STOCK"));
    EXPECT_EQ(items(w.combo("cboSymbol")), QStringList({"BAJAJAUTO", "NIFTY", "RELIANCE", "TCS"}));

    pick(exchange, QStringLiteral("NFO"));
    EXPECT_EQ(items(w.combo("cboInstName")), QStringList({"FUTURES", "OPTIONS"}));
    pick(w.combo("cboInstName"), QStringLiteral("OPTIONS"));
    EXPECT_TRUE(w.combo("cboOptionType")->isEnabled());
    EXPECT_EQ(items(w.combo("cboOptionType")), QStringList({"CE", "PE"}));
    EXPECT_EQ(items(w.combo("cboStrikePrice")), QStringList({"22500"}));

    // Add Scrip: the chosen option goes into the current group, once.
    choose(w, QStringLiteral("WATCH"));
    pick(w.combo("cboOptionType"), QStringLiteral("PE"));
    w.CmdAdd_Click();
    w.CmdAdd_Click();
    EXPECT_EQ(groupMembers(watchlist), std::vector<int>({7, 3}));  // NFO before NSE
    EXPECT_EQ(column(w.FlxScrip().gridModel(), 5), QStringList({"", "PE"}));
    EXPECT_EQ(w.FlxScrip().gridModel().rows(), 3);

    // A stock: no option type and no strike ("XX"), found whatever way the master keeps them.
    pick(exchange, QStringLiteral("NSE"));
    pick(w.combo("cboInstName"), QStringLiteral("STOCK"));
    pick(w.combo("cboSymbol"), QStringLiteral("RELIANCE"));
    w.CmdAdd_Click();
    EXPECT_EQ(groupMembers(watchlist), std::vector<int>({7, 1, 3}));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(GroupManagerWindow, CreatesRenamesAndDeletesGroupsWithAnyName) {
    FrmGroups& w = open();
    const auto create = [&](const QString& typed) {
        w.TxtGroupName()->setText(typed);
        w.CmdCreatGroup_Click();
        return boxes.empty() ? Box{} : boxes.back();
    };
    struct Case {
        QString typed;
        QString text;
        QString title;
        int icon;
    };
    const Case cases[] = {
        {"", "Enter group name is empty.", "Create Groups!", MsgIcons::Warning},
        {"abcdefghijklmnopqrstu", "The group name is maximum 20 characters only.", "Create Groups!",
         MsgIcons::Information},
        {"watch", "The 'WATCH' Group already exist!", "Create Group!", MsgIcons::Information},
        {"nifty banks", "The 'NIFTY BANKS' Group Create successfully!", "Create Group!",
         MsgIcons::Information},
        {" o'reilly's top 20 ", "The ' O'REILLY'S TOP 20 ' Group Create successfully!", "Create Group!",
         MsgIcons::Information},
    };
    for (const Case& c : cases) {
        const Box b = create(c.typed);
        EXPECT_EQ(b.text, c.text) << c.typed.toStdString();
        EXPECT_EQ(b.title, c.title) << c.typed.toStdString();
        EXPECT_EQ(b.icon, c.icon) << c.typed.toStdString();
    }
    EXPECT_EQ(w.CurGroupName(), " O'REILLY'S TOP 20 ");
    EXPECT_FALSE(w.CurGroupIsLocked());
    EXPECT_TRUE(w.TxtGroupName()->text().isEmpty());
    EXPECT_TRUE(column(w.FlxGroup().gridModel(), 2).contains("NIFTY BANKS"));

    // Rename: the first click prepares, "&Update" carries it out.
    choose(w, QStringLiteral(" O'REILLY'S TOP 20 "));
    w.CmdEdit_Click();
    EXPECT_EQ(w.button("CmdCreatGroup")->text(), "&Update");
    EXPECT_FALSE(w.button("CmdEdit")->isEnabled());
    w.TxtGroupName()->setText(QStringLiteral("nifty banks"));
    w.CmdCreatGroup_Click();  // taken: the rename waits for another name
    EXPECT_EQ(boxes.back().text, "The 'NIFTY BANKS' Group already exist!");
    EXPECT_EQ(w.button("CmdCreatGroup")->text(), "&Update");
    w.TxtGroupName()->setText(QStringLiteral("d'arcy"));
    w.CmdCreatGroup_Click();
    EXPECT_EQ(boxes.back().text, " O'REILLY'S TOP 20 ' to 'D'ARCY' Group name modified successfully!");
    EXPECT_EQ(boxes.back().title, "Update Groups!");
    EXPECT_EQ(w.button("CmdCreatGroup")->text(), "&Add");
    EXPECT_TRUE(w.button("CmdEdit")->isEnabled());
    EXPECT_EQ(column(w.FlxGroup().gridModel(), 2),
              QStringList({"D'ARCY", "EMPTY", "FAVORITES", "NIFTY BANKS", "Stock Recommendation", "WATCH"}));

    // Delete: group and members go, nothing asked.
    const std::int32_t darcy = store->GetGroupIdByName(QStringLiteral("D'ARCY"));
    addMembers(darcy, {1, 2});
    choose(w, QStringLiteral("D'ARCY"));
    w.CmdDelete_Click();
    EXPECT_EQ(boxes.back().text, "The 'D'ARCY' Group Delete successfull!");
    EXPECT_EQ(boxes.back().icon, MsgIcons::Warning);
    EXPECT_FALSE(store->GroupExists(QStringLiteral("D'ARCY")));
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT count(*) FROM Group_Symbol WHERE GroupID = ?"), {darcy}).toInt(), 0);
    EXPECT_EQ(groupMembers(watchlist), std::vector<int>({3}));
    EXPECT_TRUE(w.button("CmdDelete")->isEnabled());
    EXPECT_EQ(w.FlxScrip().gridModel().rows(), 15);
}

TEST_F(GroupManagerWindow, LockedGroupsKeepTheirMembersButTakeNewOnes) {
    const std::int32_t locked = addGroup(QStringLiteral("LOCKED"), true);
    addMembers(locked, {1, 2});
    FrmGroups& w = open();
    choose(w, QStringLiteral("LOCKED"));
    EXPECT_TRUE(w.CurGroupIsLocked());
    for (const char* b : {"CmdEdit", "CmdDelete", "CmdClear", "CmdClearALL"})
        EXPECT_FALSE(w.button(b)->isEnabled()) << b;
    EXPECT_EQ(scripNames(w), QStringList({"RELIANCE", "BAJAJAUTO"}));

    w.FlxScrip().setCurrentCell(1, 1);
    key(w.FlxScrip(), Qt::Key_Delete);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "LOCKED - This Group is read-only, Unable to remove.");
    EXPECT_EQ(boxes[0].title, "");
    EXPECT_EQ(boxes[0].icon, MsgIcons::None);
    EXPECT_EQ(groupMembers(locked), std::vector<int>({1, 2}));

    pick(w.combo("cboInstName"), QStringLiteral("STOCK"));
    pick(w.combo("cboSymbol"), QStringLiteral("TCS"));
    w.CmdAdd_Click();
    EXPECT_EQ(groupMembers(locked), std::vector<int>({1, 2, 3}));

    // Keys choose groups too: Down from the locked group takes the next one and frees the buttons.
    key(w.FlxGroup(), Qt::Key_Down);
    EXPECT_EQ(w.CurGroupName(), "Stock Recommendation");
    EXPECT_TRUE(w.CurGroupIsLocked());
    w.FlxGroup().setCurrentCell(w.FlxGroup().gridModel().rows() - 1, 2);
    key(w.FlxGroup(), Qt::Key_Return);
    EXPECT_EQ(w.CurGroupName(), "WATCH");
    EXPECT_TRUE(w.button("CmdClearALL")->isEnabled());
    w.CmdClearALL_Click();
    EXPECT_TRUE(groupMembers(watchlist).empty());
    EXPECT_EQ(w.FlxScrip().gridModel().rows(), 15);
}

TEST_F(GroupManagerWindow, SendsTheGroupToTheMarketWatchThatOpenedIt) {
    makeWatch();
    // Opened from the main window: no Export or Append.
    FrmGroups& fromMenu = open();
    EXPECT_FALSE(fromMenu.button("cmdAppendtoMarketWatch")->isEnabled());
    fromMenu.CmdClose_Click();
    EXPECT_TRUE(fromMenu.isHidden());

    // Opened by the market watch's "&Groups": the same window, now marked.
    watch->mnuLoadGroups_Click();
    FrmGroups* w = groups->window();
    ASSERT_EQ(w, &fromMenu);
    EXPECT_EQ(w->Tag, "FrmMarketWatch");
    EXPECT_TRUE(w->button("cmdExportoMarketWatch")->isEnabled());
    w->cmdExportoMarketWatch_Click();
    EXPECT_EQ(boxes.back().text, "Group name not selected");
    EXPECT_EQ(boxes.back().icon, MsgIcons::Warning);

    choose(*w, QStringLiteral("WATCH"));
    w->cmdExportoMarketWatch_Click();
    EXPECT_EQ(watch->windowTitle(), "Market Watch(1)");
    EXPECT_EQ(watch->impGroupID, watchlist);
    EXPECT_FALSE(watch->impGroupAppend);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(groups->window(), nullptr);  // unloaded after the hand-over

    // A fresh window: Append adds the group's rows after the ones shown.
    watch->mnuLoadGroups_Click();
    ASSERT_NE(groups->window(), nullptr);
    choose(*groups->window(), QStringLiteral("WATCH"));
    groups->window()->cmdAppendtoMarketWatch_Click();
    EXPECT_EQ(watch->windowTitle(), "Market Watch(2)");
    EXPECT_TRUE(watch->impGroupAppend);
}

TEST_F(GroupManagerWindow, PastesOneScripPerLine) {
    const std::int32_t pasted = addGroup(QStringLiteral("PASTED"));
    FrmGroups& fresh = open();
    pick(fresh.combo("cboInstName"), QStringLiteral("STOCK"));

    // No group current yet.
    clipboard = QStringLiteral("TCS");
    fresh.CmdClipboard_Click();
    EXPECT_EQ(boxTexts(), QStringList({"Please select a group!"}));
    choose(fresh, QStringLiteral("PASTED"));

    boxes.clear();
    clipboard = QStringLiteral("");
    fresh.CmdClipboard_Click();
    EXPECT_EQ(boxTexts(), QStringList({"Clipboard memory is empty, try again."}));

    // Lines end in a line feed alone or in CR LF; the first word naming a scrip counts, its letters
    // alone; empty lines among the first six are passed over.
    boxes.clear();
    clipboard =
        QStringLiteral("RELIANCE INDUSTRIES LTD\n\nnothing here\r\nBAJAJ-AUTO 1234\nxx TCS RELIANCE\n");
    fresh.CmdClipboard_Click();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(groupMembers(pasted), std::vector<int>({1, 2, 3}));
    EXPECT_EQ(scripNames(fresh).size(), 3);

    // Nothing resolves into an empty group: the format message.
    fresh.CmdClearALL_Click();
    clipboard = QStringLiteral("APPLE\nORANGE\n");
    fresh.CmdClipboard_Click();
    EXPECT_EQ(boxTexts(), QStringList({"Format Not Supported! Try again!"}));
    EXPECT_EQ(boxes.back().title, "Unable to add...");

    // An empty seventh line ends the list.
    boxes.clear();
    clipboard = QStringLiteral("a\nb\nc\nd\ne\nf\n\nTCS\n");
    fresh.CmdClipboard_Click();
    EXPECT_TRUE(groupMembers(pasted).empty());
}

}  // namespace
}  // namespace zentor::test
