/*
 * Checks the keyed list of menu pictures and the MenuIconList run that hands those pictures to
 * menu items. The fixture builds a main window with its menu, an error log in a temporary root and
 * a fixed clock, so a logged line can be compared whole. The first run fills the fixture's
 * IconMenu pointer and later runs reuse that object. After a run, pictures are worked out again
 * from captions and check marks when a menu is about to show, which the tests imitate by emitting
 * aboutToShow themselves.
 */
#include "base/ClsErrorLogs.h"
#include "platform/BasicError.h"
#include "platform/Clock.h"
#include "shell/MainMenu.h"
#include "shell/MenuIcons.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QFile>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

using namespace zentor;

namespace {

struct IconFixture {
    // Order matters: logs takes its path from root and menu is built on the bar of main, so each
    // must come after what it uses.
    test::TempRoot root;
    ManualClock clock{QDateTime(QDate(2026, 3, 2), QTime(10, 30, 0))};
    ClsErrorLogs logs{root.root().root()};
    QMainWindow main;
    MainMenu menu{main.menuBar()};
    // Null until the first run; MenuIconList takes it by reference and fills it.
    std::unique_ptr<IconMenu> cIconMenu;

    void run(const ImageListMenu& images) { MenuIconList(cIconMenu, &main, menu, images, logs, clock); }
    // An index of -1 means an item that stands alone; members of an array such as mnuSettings are
    // asked for with 0 and up.
    QAction* item(const char* name, int index = -1) const {
        return menu.action(QString::fromLatin1(name), index);
    }
    // Lines end in CR LF, so the empty piece after the last one is skipped and the list size
    // equals the number of logged lines.
    QStringList errorLines() const {
        const QString text = QString::fromUtf8(test::TempRoot::readAll(root.path("\\Logs\\Error.txt")));
        return text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
};

// QIcon has no equality operator, so icons are compared as 16 by 16 images. Two null icons would
// compare equal, which is why callers that expect a picture check isNull() as well or compare with
// a picture known to exist.
QImage imageOf(const QIcon& icon) { return icon.pixmap(16, 16).toImage(); }
QImage imageOf(const ImageListMenu& images, const char* key) {
    return imageOf(images.Picture(images.Index(QString::fromLatin1(key))));
}

}  // namespace

TEST(ImageListMenu, KeysIndexesAndPictures) {
    const ImageListMenu images;
    // Indexes run from 1 to Count(), so 0 and 111 are the first values outside the range on either
    // side.
    ASSERT_EQ(images.Count(), 110);
    EXPECT_EQ(images.Index("ALART"), 1);
    EXPECT_EQ(images.Index("folder_add"), 31);
    EXPECT_EQ(images.Index("CURRENCY"), 101);
    EXPECT_EQ(images.Index("DOWNLOAD"), 110);
    EXPECT_EQ(images.Key(61), QStringLiteral("LOGIN"));
    // Keys match by exact case: the list holds "folder_add" and "LOGIN", so these spellings are as
    // unknown as the empty key.
    for (const QString& missing : {QStringLiteral("FOLDER_ADD"), QStringLiteral("login"), QString()}) {
        try {
            images.Index(missing);
            ADD_FAILURE() << missing.toStdString();
        } catch (const BasicError& e) {
            EXPECT_EQ(e.number(), 35601);
        }
    }
    EXPECT_THROW(images.Picture(0), BasicError);
    EXPECT_THROW(images.Picture(111), BasicError);
    for (int i = 1; i <= images.Count(); ++i) {
        const QImage picture = imageOf(images.Picture(i));
        ASSERT_EQ(picture.size(), QSize(16, 16)) << i;
    }
    // Shows that neighbouring keys lead to pictures of their own and not to one shared picture.
    EXPECT_NE(imageOf(images, "CHART"), imageOf(images, "CHART_ADD"));
}

TEST(MenuIconList, GivesTheTableItsPictures) {
    IconFixture f;
    const ImageListMenu images;
    f.run(images);
    ASSERT_NE(f.cIconMenu, nullptr);
    EXPECT_EQ(f.cIconMenu->window(), &f.main);
    EXPECT_TRUE(f.cIconMenu->ShowIcons());
    // An empty log means that every key the run asked for was found.
    EXPECT_TRUE(f.errorLines().isEmpty());

    const struct {
        const char* name;
        int index;
        const char* key;
    } expected[] = {{"mnuLogin", -1, "LOGIN"},
                    {"mnuSetAsDefaultWorkspace", -1, "SAV_AS_PICHER"},
                    {"mnuManageWorkspace", -1, "DELETE"},
                    {"mnuSettings", 0, "CONFIGER"},
                    {"mnuSettings", 1, "CONFIGER"},
                    {"mnuTradeManager", -1, "MARKET_STRATEGY"},
                    {"mnuMarketStrategy", -1, "MARKET_STRATEGY"},
                    {"mnuSpanMargin", -1, "CURRENCY"},
                    {"mnuStudies", 0, "INDICATOR3"},
                    {"mnuStudies", 23, "ERROR_CHANNEL"},
                    {"mnuResults", -1, "WEBLINK"},
                    {"mnuCompShareholdingPattern", -1, "WEBLINK"},
                    {"mnuBrowser", -1, "WEBLINK"},
                    {"mnuCascad", -1, "CASCADE_WINDOW"},
                    {"mnuhelpMe", -1, "HELP"},
                    {"mnuOnlineSupports", -1, "ONLINE_SUPPORT"},
                    // The toolbar item shares the caption "&Chart" with the View item.
                    {"mnuChart", -1, "CHART"},
                    {"mnuToolbarChart", -1, "CHART"}};
    for (const auto& e : expected) {
        const QIcon icon = f.item(e.name, e.index)->icon();
        // Stops here on a missing icon, so the comparison below always has a real picture on the
        // left.
        ASSERT_FALSE(icon.isNull()) << e.name << e.index;
        EXPECT_EQ(imageOf(icon), imageOf(images, e.key)) << e.name << e.index;
    }
    // Items outside the table, and the bar's own items, have none.
    for (const char* name : {"mnuExit", "mnuChartPro", "mnuIndexWatch", "mnuHelp", "mnuFile", "mnuFileBar0"})
        EXPECT_TRUE(f.item(name)->icon().isNull()) << name;
    // Only some members of the mnuStudies array are in the table: 0 and 23 have pictures, 1 and 6
    // have none.
    EXPECT_TRUE(f.item("mnuStudies", 1)->icon().isNull());
    EXPECT_TRUE(f.item("mnuStudies", 6)->icon().isNull());
}

TEST(MenuIconList, MissingKeyLogsOneLineAndTheRestGoOn) {
    IconFixture f;
    QStringList keys = ImageListMenu::standardKeys();
    // CURRENCY is the key of mnuSpanMargin, so exactly that item loses its picture.
    keys.removeAll("CURRENCY");
    const ImageListMenu images(keys);
    f.run(images);
    // The two literals have no comma between them and join into a single list entry, with "ErrNo"
    // directly after the comma in the text. The day comes before the month.
    EXPECT_EQ(f.errorLines(), QStringList({"02/03/2026 10:30:00: MDIMain>>MenuIconList>> : Element not found,"
                                           "ErrNo: 35601"}));
    EXPECT_TRUE(f.item("mnuSpanMargin")->icon().isNull());
    // Items looked up with other keys still get their pictures, so a failed lookup does not end
    // the run.
    EXPECT_FALSE(f.item("mnuStudies", 0)->icon().isNull());
    EXPECT_FALSE(f.item("mnuOnlineSupports")->icon().isNull());
}

TEST(MenuIconList, SecondRunReusesTheObjectAndReadsCaptionsAgain) {
    IconFixture f;
    const ImageListMenu images;
    f.run(images);
    // A plain pointer kept to compare addresses; the fixture still owns the object.
    IconMenu* first = f.cIconMenu.get();

    // The pictures follow captions: a renamed item loses its picture when its menu next opens.
    QAction* login = f.item("mnuLogin");
    // No picture is recorded for this caption, so the next opening clears the icon.
    login->setText("&Logout");
    Q_EMIT f.menu.menu("mnuFile")->aboutToShow();
    EXPECT_TRUE(login->icon().isNull());

    // The item is still called "&Logout" here. The run ties the picture to the caption it finds
    // now, so the icon returns and also survives the next opening.
    f.run(images);
    EXPECT_EQ(f.cIconMenu.get(), first);
    EXPECT_EQ(imageOf(login->icon()), imageOf(images, "LOGIN"));
    Q_EMIT f.menu.menu("mnuFile")->aboutToShow();
    EXPECT_EQ(imageOf(login->icon()), imageOf(images, "LOGIN"));
    EXPECT_TRUE(f.errorLines().isEmpty());

    // With the display option off the menus are drawn without pictures.
    f.cIconMenu->SetShowIcons(false);
    EXPECT_TRUE(login->icon().isNull());
}

// The styles draw a picture or a tick in an item's first column: a checked item trades its picture
// for the tick and gets it back when the mark goes, whether the mark moves while its menu stands
// open or before the menu opens.
TEST(MenuIconList, ACheckedItemShowsItsTickInThePicturesPlace) {
    IconFixture f;
    const ImageListMenu images;
    f.run(images);
    QMenu* view = f.menu.menu("mnuView");
    const struct {
        const char* name;
        const char* key;
    } items[] = {{"mnuTradeManager", "MARKET_STRATEGY"}, {"mnuMessageLogs", "LOGVIEW"}};
    for (const auto& i : items) {
        SCOPED_TRACE(i.name);
        QAction* item = f.item(i.name);
        // Signals are live in this half, so the icon follows the mark without the menu being
        // opened again.
        MainMenu::setCheckMark(item, true);
        EXPECT_TRUE(item->icon().isNull()) << "marked while the menu stands open";
        MainMenu::setCheckMark(item, false);
        EXPECT_EQ(imageOf(item->icon()), imageOf(images, i.key))
            << "the mark taken while the menu stands open";

        // The blocker lasts to the end of this loop pass, so both mark moves below are silent and
        // only aboutToShow can bring the icon up to date.
        QSignalBlocker quiet(item);  // the mark moved with no signal: the menu's opening reads it
        MainMenu::setCheckMark(item, true);
        Q_EMIT view->aboutToShow();
        EXPECT_TRUE(item->icon().isNull()) << "marked before the menu opens";
        MainMenu::setCheckMark(item, false);
        Q_EMIT view->aboutToShow();
        EXPECT_EQ(imageOf(item->icon()), imageOf(images, i.key)) << "the mark taken before the menu opens";
    }
}
