/*
 * Puts pictures on the main menu's items, matching them by caption. An image list draws a small
 * tile for each key and numbers the tiles from 1; the icon menu maps captions to 0-based positions
 * in that list and sets or clears the items' icons from the map. Icons are worked out again when a
 * setting changes, when a menu is about to open and when an item's check mark toggles. The closing
 * function joins the parts: it makes and attaches the icon menu, hands it the list and then
 * registers the table's rows. The list must be set before a caption is registered and must outlive
 * the icon menu, which keeps a pointer to it.
 */
#include "shell/MenuIcons.h"
#include "base/Trapped.h"

#include "base/ClsErrorLogs.h"
#include "platform/BasicError.h"
#include "platform/Clock.h"
#include "shell/MainMenu.h"

#include <QAction>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <array>
#include <exception>

namespace zentor {

namespace {

constexpr int kSide = 16;

// Raised for a key that the image list does not hold; a number outside its range raises the error
// below.
BasicError elementNotFound() { return BasicError(35601, QStringLiteral("Element not found")); }
BasicError indexOutOfBounds() { return BasicError(35600, QStringLiteral("Index out of bounds")); }

// A tile in a colour of its own (the hue walks the circle by the golden angle, so neighbours
// differ), with the key's first letter in white.
QIcon drawPicture(const QString& key, int index) {
    QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Indexes 0, 1, 2 and 3 give the hues 0, 137, 274 and 51 (411 - 360). The colour depends on
    // the key's place in the list, so moving a key recolours its tile.
    const QColor fill = QColor::fromHsv((index * 137) % 360, 170, 190);
    p.setPen(fill.darker(140));
    p.setBrush(fill);
    // The half-pixel offset puts the one-pixel outline on pixel centres, so its straight edges
    // stay sharp under antialiasing.
    p.drawRoundedRect(QRectF(0.5, 0.5, kSide - 1, kSide - 1), 3, 3);
    QFont font = p.font();
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    // An empty key leaves the tile without a letter.
    p.drawText(QRect(0, 0, kSide, kSide), Qt::AlignCenter, key.left(1).toUpper());
    // The painter must let go of the image before it is turned into a pixmap.
    p.end();
    return QIcon(QPixmap::fromImage(image));
}

// One menu item and the key of its picture. An index of -1 stands for an item that is not part of
// a control array; 0 and above pick the array's element. The key has to be spelled exactly as in
// the image list, or the row ends in "Element not found".
struct IconRow {
    const char* name;
    int index;
    const char* key;
};

// The main window's icon table, in the order the icons are given.
constexpr std::array kIconTable{
    IconRow{"mnuLogin", -1, "LOGIN"},
    IconRow{"mnuWorkspaceLayout", -1, "TEMPLET"},
    IconRow{"mnuSetAsDefaultWorkspace", -1, "SAV_AS_PICHER"},
    IconRow{"mnuSaveWorkspace", -1, "SAVE"},
    IconRow{"mnuManageWorkspace", -1, "DELETE"},
    IconRow{"mnuSettings", 0, "CONFIGER"},
    IconRow{"mnuSettings", 1, "CONFIGER"},
    IconRow{"mnuPrint", -1, "PRINT"},
    IconRow{"mnuMessageLogs", -1, "LOGVIEW"},
    IconRow{"mnuMarketSummery", -1, "MARKET_SUMMERY"},
    IconRow{"mnuMarketScan", -1, "MARKET_SCAN"},
    IconRow{"mnuTradeManager", -1, "MARKET_STRATEGY"},
    IconRow{"mnuMarketStrategy", -1, "MARKET_STRATEGY"},
    IconRow{"mnuActionWatch", -1, "ACTION_WATCH"},
    IconRow{"mnuChart", -1, "CHART"},
    IconRow{"mnumultiplechart", -1, "MULTI_CHART"},
    IconRow{"mnuStockPanel", -1, "STOCKPANEL"},
    IconRow{"mnuBrowser", -1, "WEBLINK"},
    IconRow{"mnuStockFilters", -1, "STOCK_FILTERS"},
    IconRow{"mnuPortfolio", -1, "TASK"},
    IconRow{"mnuGroupManager", -1, "GROUPS"},
    IconRow{"mnuSpanMargin", -1, "CURRENCY"},
    IconRow{"mnuStudies", 0, "INDICATOR3"},
    IconRow{"mnuStudies", 2, "PEN"},
    IconRow{"mnuStudies", 3, "VERTICAL_LINE"},
    IconRow{"mnuStudies", 4, "HARZONTAL_LINE"},
    IconRow{"mnuStudies", 5, "TEXT_LABLE"},
    IconRow{"mnuStudies", 7, "ELLIPS"},
    IconRow{"mnuStudies", 8, "RECTANGEL"},
    IconRow{"mnuStudies", 9, "SOLID_RECTANGEL"},
    IconRow{"mnuStudies", 10, "TRIANGLE"},
    IconRow{"mnuStudies", 12, "GUN_FAN"},
    IconRow{"mnuStudies", 13, "SPEED_LINE"},
    IconRow{"mnuStudies", 15, "FIBONACCI_ARCS"},
    IconRow{"mnuStudies", 16, "FIBONACCI_FAN"},
    IconRow{"mnuStudies", 17, "FIBONACCI_RETACEMENT"},
    IconRow{"mnuStudies", 18, "TIME_ZONE"},
    IconRow{"mnuStudies", 20, "TIRONELEVELS"},
    IconRow{"mnuStudies", 21, "QUADRANTLINES"},
    IconRow{"mnuStudies", 22, "REFF_CHANNEL"},
    IconRow{"mnuStudies", 23, "ERROR_CHANNEL"},
    IconRow{"mnuResults", -1, "WEBLINK"},
    IconRow{"mnuAnnouncements", -1, "WEBLINK"},
    IconRow{"mnuBoardMeetings", -1, "WEBLINK"},
    IconRow{"mnuCompActions", -1, "WEBLINK"},
    IconRow{"mnuCompAnnouncement", -1, "WEBLINK"},
    IconRow{"mnuCompAddress", -1, "WEBLINK"},
    IconRow{"mnuCompBordMetting", -1, "WEBLINK"},
    IconRow{"mnuCompResults", -1, "WEBLINK"},
    IconRow{"mnuCompResultsComparison", -1, "WEBLINK"},
    IconRow{"mnuCompShareholdingPattern", -1, "WEBLINK"},
    IconRow{"mnuVertical", -1, "VERTICAL_WINDOW"},
    IconRow{"mnuHorizontal", -1, "HORIZONTAL_WINDOW"},
    IconRow{"mnuCascad", -1, "CASCADE_WINDOW"},
    IconRow{"mnuTradingStrategy", -1, "INDICATOR2"},
    IconRow{"mnuBacktesting", -1, "ARRAWO_UPDOWN"},
    IconRow{"mnuhelpMe", -1, "HELP"},
    IconRow{"mnuOnlineSupports", -1, "ONLINE_SUPPORT"},
};

}  // namespace

// ---- ImageListMenu ----

const QStringList& ImageListMenu::standardKeys() {
    // The order sets the numbers: "ALART" is 1, "TASK" is 2 and so on. A key inserted in the
    // middle shifts the number and the colour of those after it, so code that holds a number
    // instead of a key would then show another picture.
    static const QStringList keys{"ALART",
                                  "TASK",
                                  "REFRESH",
                                  "NEWS",
                                  "RESIZE",
                                  "LOGVIEW",
                                  "NEW",
                                  "MARKET_SUMMERY",
                                  "MARKET_SCAN",
                                  "MARKET_DEPTH",
                                  "FIND",
                                  "MARKET_STRATEGY",
                                  "ACTION_WATCH",
                                  "STOCKPANEL",
                                  "ARRAWO",
                                  "ARRAWO_UPDOWN",
                                  "AUTO_SCROLL",
                                  "BAR_CHART",
                                  "CANDEL_CHART",
                                  "HEIKINASHI_CHART",
                                  "CASCADE_WINDOW",
                                  "CHART",
                                  "CHART_ADD",
                                  "ECHART",
                                  "CHART_LEFTSHIFT",
                                  "CHART_SHIFT",
                                  "CONFIG",
                                  "CONFIGER",
                                  "CRASSHARE",
                                  "DATA_WINDOW",
                                  "folder_add",
                                  "DIRTREE",
                                  "DISCLAIMER",
                                  "DOWN_RED1",
                                  "DOWN_RED2",
                                  "ELLIPS",
                                  "ERROR_CHANNEL",
                                  "FAVORITE",
                                  "FIBONACCI",
                                  "FIBONACCI_ARCS",
                                  "FIBONACCI_ARCS1",
                                  "FIBONACCI_ARCS2",
                                  "FIBONACCI_FAN",
                                  "FIBONACCI_RETACEMENT",
                                  "GRID",
                                  "GUN_FAN",
                                  "GUN_GRID",
                                  "GUN_LINE",
                                  "HARZONTAL_LINE",
                                  "HELP",
                                  "HORIZONTAL_WINDOW",
                                  "IE",
                                  "INDICATOR1",
                                  "STOCK_FILTERS",
                                  "INDICATOR2",
                                  "INDICATOR3",
                                  "LINE_CHART",
                                  "LINEAR_REGRESSS",
                                  "LOCK",
                                  "MULTI_CHART",
                                  "LOGIN",
                                  "LOGOUT",
                                  "EVANT_TRACKER",
                                  "NAVAGATER",
                                  "NEW_CHART",
                                  "NEW_WINDOW",
                                  "PEN",
                                  "PERIOD",
                                  "PRINT",
                                  "QUADRANTLINES",
                                  "RECTANGEL",
                                  "REFF_CHANNEL",
                                  "SAV_AS_PICHER",
                                  "SAVE",
                                  "SOLID_RECTANGEL",
                                  "SPEED_LINE",
                                  "STARG",
                                  "TEMPLET",
                                  "GROUPS",
                                  "TEXT",
                                  "TEXT_LABLE",
                                  "TIME_ZONE",
                                  "TIRONELEVELS",
                                  "TRADING_ANGLE",
                                  "TRAND_LINE",
                                  "TRIANGLE",
                                  "UP_BLUE",
                                  "UP_GREEN1",
                                  "BULK_UP",
                                  "BULK_DOWN",
                                  "UP_GREEN2",
                                  "VERTICAL_LINE",
                                  "VERTICAL_WINDOW",
                                  "VOLUME_CHART",
                                  "ZOOM_AREA",
                                  "ZOOM_N",
                                  "ZOOM_P",
                                  "ICHART",
                                  "WEBLINK",
                                  "ONLINE_SUPPORT",
                                  "CURRENCY",
                                  "PORTFOLIO",
                                  "ZOOM_RESET",
                                  "FILELOAD",
                                  "DELETE",
                                  "STOP",
                                  "START",
                                  "EXIT_CHART",
                                  "REPORT",
                                  "DOWNLOAD"};
    return keys;
}

ImageListMenu::ImageListMenu() : ImageListMenu(standardKeys()) {}

// Keeps keys and pictures in step, so that position i in both belongs to number i + 1. Pictures
// are drawn once here and handed out by reference afterwards.
ImageListMenu::ImageListMenu(const QStringList& keys) : keys_(keys) {
    pictures_.reserve(static_cast<std::size_t>(keys_.size()));
    for (int i = 0; i < keys_.size(); ++i) {
        // With a key given twice the later number replaces the earlier one in the lookup, while
        // both tiles remain reachable by number.
        indexOf_.insert(keys_.at(i), i + 1);
        pictures_.push_back(drawPicture(keys_.at(i), i));
    }
}

// The result counts from 1, as Picture() and Key() expect. IconMenu::ItemIcon counts from 0, so a
// caller passing the result on has to subtract 1.
int ImageListMenu::Index(const QString& key) const {
    const auto it = indexOf_.constFind(key);
    if (it == indexOf_.constEnd()) throw elementNotFound();
    return *it;
}

// The reference points into this list and is good for as long as the list lives.
const QIcon& ImageListMenu::Picture(int index) const {
    if (index < 1 || index > Count()) throw indexOutOfBounds();
    return pictures_[static_cast<std::size_t>(index - 1)];
}

const QString& ImageListMenu::Key(int index) const {
    if (index < 1 || index > Count()) throw indexOutOfBounds();
    return keys_.at(index - 1);
}

// ---- IconMenu ----

IconMenu::~IconMenu() {
    // The connections hang on the menus and actions, not on this object, yet their lambdas use
    // this. Left connected, they would call into a destroyed object the next time a menu opens.
    for (const auto& c : connections_) QObject::disconnect(c);
}

// Binds to the menu bar that is a direct child of the window and may be called again, since the
// old connections go first and no handler runs twice. A null window or one without a bar leaves
// nothing to refresh. Menus added to the bar later are not watched until the next call.
void IconMenu::Attach(QWidget* window) {
    for (const auto& c : connections_) QObject::disconnect(c);
    connections_.clear();
    window_ = window;
    bar_ = window ? window->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    // A menu opened later shows the pictures of the captions its items carry at that moment.
    for (QMenu* m : menus()) {
        QPointer<QMenu> guarded(m);
        // With the menu as context object the connection also ends when the menu is destroyed.
        connections_.push_back(QObject::connect(m, &QMenu::aboutToShow, m, [this, guarded] {
            if (guarded) refresh(guarded);
        }));
        // A mark set or taken while the menu stands open swaps tick and picture at once.
        for (QAction* a : m->actions()) {
            // Covers the items present now. One added later has no toggle connection, but still
            // gets its picture when its menu opens.
            connections_.push_back(
                QObject::connect(a, &QAction::toggled, a, [this, a] { refreshItem(a); }));
        }
    }
    refreshAll();
}

// Switching off takes the icons away again, because refreshItem clears an item that should show
// none.
void IconMenu::SetShowIcons(bool on) {
    showIcons_ = on;
    refreshAll();
}

// The list is borrowed, not copied. Registered captions keep their numbers and are looked up in
// the new list; null clears the icons.
void IconMenu::SetImageList(const ImageListMenu* images) {
    images_ = images;
    refreshAll();
}

// Registers by caption, not by item: two items with the same text share a picture, and a second
// call for a caption replaces the first. The number counts from 0 and is checked against the
// current list, so without a list the call raises error 91.
void IconMenu::ItemIcon(const QString& caption, int index0) {
    if (!images_) throw BasicError(91, QStringLiteral("Object variable or With block variable not set"));
    if (index0 < 0 || index0 >= images_->Count()) throw indexOutOfBounds();
    captions_.insert(caption, index0);
    refreshAll();
}

QList<QMenu*> IconMenu::menus() const {
    QList<QMenu*> found;
    if (!bar_) return found;
    // The drop-down menus of the bar, depth first.
    QList<QAction*> pending = bar_->actions();
    // A menu's own actions join at the back of the queue, so the bar's drop-downs are found before
    // the submenus inside them. The queue stands in for recursion, and actions without a menu
    // simply drop out.
    while (!pending.isEmpty()) {
        QAction* a = pending.takeFirst();
        if (QMenu* m = a->menu()) {
            found.append(m);
            pending.append(m->actions());
        }
    }
    return found;
}

void IconMenu::refresh(QMenu* menu) {
    for (QAction* a : menu->actions()) refreshItem(a);
}

void IconMenu::refreshItem(QAction* item) {
    // A separator has no picture to set or clear.
    if (item->isSeparator()) return;
    // The styles draw a picture or a tick in an item's first column, never both (Fusion only sinks
    // the picture a little): a checked item shows its tick there, which tells the trader the window
    // is shown, and gets its picture back with the mark gone.
    const bool ticked = item->isCheckable() && item->isChecked();
    // Looked up by the item's text at this moment, so an item whose caption has changed since the
    // last refresh gets the picture of its new caption, or none.
    const auto it = captions_.constFind(item->text());
    // The bound is tested again because the list may have been swapped for a shorter one since the
    // caption was registered; Picture() would throw. The + 1 turns the stored 0-based number into
    // the list's own. When a condition fails, an icon the item has is removed, also one that was
    // set elsewhere; an item without an icon is left untouched.
    if (showIcons_ && images_ && !ticked && it != captions_.constEnd() && *it < images_->Count())
        item->setIcon(images_->Picture(*it + 1));
    else if (!item->icon().isNull())
        item->setIcon(QIcon());
}

void IconMenu::refreshAll() {
    for (QMenu* m : menus()) refresh(m);
}

// ---- MenuIconList ----

void MenuIconList(std::unique_ptr<IconMenu>& cIconMenu, QWidget* mainWindow, const MainMenu& menu,
                  const ImageListMenu& imageList, ClsErrorLogs& errorLogs, const Clock& clock) {
    // Wraps one step at a time, so a failure costs that step and the next one still runs.
    const auto trap = [&](auto&& f) {
        RunLogged(errorLogs, clock, QStringLiteral("MDIMain>>MenuIconList>> : "),
                  std::forward<decltype(f)>(f));
    };
    // Gives the steps below a plain error 91 instead of a null dereference when the icon menu
    // could not be made.
    const auto object = [&]() -> IconMenu& {
        if (!cIconMenu)
            throw BasicError(91, QStringLiteral("Object variable or With block variable not set"));
        return *cIconMenu;
    };
    trap([&] {
        // An icon menu from an earlier call is kept and attached again, along with the captions it
        // already knows.
        if (!cIconMenu) cIconMenu = std::make_unique<IconMenu>();
    });
    trap([&] { object().Attach(mainWindow); });
    trap([&] { object().SetShowIcons(true); });
    // Has to come before the table, because ItemIcon refuses to register a caption while there is
    // no list.
    trap([&] { object().SetImageList(&imageList); });
    for (const IconRow& row : kIconTable) {
        // The trap sits inside the loop, so a missing item or an unknown key loses its own icon
        // and the remaining rows are still worked through.
        trap([&] {
            const QString name = QString::fromLatin1(row.name);
            const QAction* item = menu.action(name, row.index);
            // The message names the element number for an array item and the menu name otherwise:
            // a missing mnuStudies 7 reads '7', a missing mnuPrint reads 'mnuPrint'.
            if (!item) {
                throw BasicError(340, QStringLiteral("Control array element '%1' doesn't exist")
                                          .arg(row.index >= 0 ? QString::number(row.index) : name));
            }
            // The caption as it reads now becomes the map's key, so an item renamed later no
            // longer matches until it is registered again.
            const QString caption = item->text();
            // For mnuPortfolio the key "TASK" has number 2, so 1 is stored, and refreshItem later
            // asks for picture 1 + 1 = 2.
            object().ItemIcon(caption, imageList.Index(QString::fromLatin1(row.key)) - 1);
        });
    }
}

}  // namespace zentor
