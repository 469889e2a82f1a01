/*
 * Draws a row of index cells and one profit-and-loss cell into the pixmap buffer_, which
 * paintEvent copies to the window. Form_Load has to run first: it fills items_, sizes and places
 * the strip and, when the strip is to be visible, starts the timer and builds the menu. Each tick
 * refreshes items_ and calls DrawStrip, which picks the font size, widens the window if needed and
 * paints the cells. DrawStrip leaves contentWidth_ behind for resizeEvent, which uses it to keep
 * the window fitted. Once userMoved_ is set, the strip no longer places itself.
 */
#include "monitors/panes/windows/FrmIndexWatch.h"

#include "platform/Basic.h"
#include "settings_store/MdlINIReader.h"

#include <QCloseEvent>
#include <algorithm>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace zentor {

namespace {

constexpr int kStripHeight = 28;  // 420 twips
constexpr int kLoadWidth = 1001;  // 15015 twips
constexpr int kFitMargin = 3;     // 50 twips

// QColor::fromRgb ignores the alpha byte, so a theme colour given as plain 0xRRGGBB comes out
// opaque.
QColor rgb(std::uint32_t colour) { return QColor::fromRgb(static_cast<QRgb>(colour)); }

// DrawStrip stops shrinking the text here even if the cells are still too wide.
constexpr int kSmallestPoints = 7;

// Paints a 16 by 16 triangle on a transparent ground, so the cell's fill shows around it.
QPixmap arrow(bool up) {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(up ? QColor(0, 192, 0) : QColor(255, 0, 0));
    const QPolygon shape = up ? QPolygon({QPoint(8, 1), QPoint(15, 14), QPoint(1, 14)})
                              : QPolygon({QPoint(1, 2), QPoint(15, 2), QPoint(8, 15)});
    painter.drawPolygon(shape);
    return p;
}

int round(double v) { return static_cast<int>(basic::roundHalfEven(v)); }

}  // namespace

// The timer is set up but not started, since Form_Load decides whether the strip stays. Both
// arrows are painted once here and reused by every DrawCell. With WA_DeleteOnClose a closed strip
// deletes itself, so a caller must not keep using its pointer.
FrmIndexWatch::FrmIndexWatch(FrmIndexWatchServices services)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint), s_(std::move(services)) {
    setObjectName(QStringLiteral("FrmIndexWatch"));
    setWindowTitle(QStringLiteral("Index Watch"));
    setAttribute(Qt::WA_DeleteOnClose);
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("tmrUpdate"));
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &FrmIndexWatch::tmrUpdate_Timer);
    up_ = arrow(true);
    down_ = arrow(false);
}

FrmIndexWatch::~FrmIndexWatch() = default;

bool FrmIndexWatch::Form_Load() {
    if (s_.appHalted && s_.appHalted()) return false;
    darkTheme_ = true;
    resize(fittedWidth(kLoadWidth), kStripHeight);
    buffer_ = QPixmap(size());
    items_ = IndexTicker::InitItems(s_.quotes);
    userMoved_ = false;
    placeAtTop();
    const bool visible = IndexTicker::ReadVisible(
        MdlINIReader::ReadIniString(QStringLiteral("IndexWatch"), QStringLiteral("Visible"), s_.othersIni, QStringLiteral("True")));
    // The menu's check mark follows the stored setting either way, before the early return for a
    // hidden strip.
    if (s_.setMenuCheck) s_.setMenuCheck(visible);
    if (!visible) {
        timer_->stop();
        return false;
    }
    timer_->start();

    popup_ = new QMenu(this);
    popup_->setObjectName(QStringLiteral("PopupMenu"));
    const auto add = [this](int id, const QString& caption, bool enabled, bool checked) {
        QAction* a = popup_->addAction(caption);
        a->setData(id);
        a->setEnabled(enabled);
        // Only the theme and view entries, 1 to 4, can carry a check mark. The two captions share
        // id 0, which HandlePopupCommand ignores.
        a->setCheckable(id >= 1 && id <= 4);
        a->setChecked(checked);
        return a;
    };
    add(0, QStringLiteral("Theme!"), false, false);
    add(1, QStringLiteral("&Dark theme!"), true, true);
    add(2, QStringLiteral("&Light theme!"), true, false);
    add(0, QStringLiteral("View!"), false, false);
    add(3, QStringLiteral("&Horizontal View!"), true, true);
    add(4, QStringLiteral("&Vertical View!"), false, false);
    popup_->addSeparator();
    add(5, QStringLiteral("&Exit"), true, false);
    return true;
}

// The desktop's free area: the screen less its panels.
QRect FrmIndexWatch::desktopArea() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the strip's own size stands in, which leaves its width as it is and puts it
    // at the origin.
    return screen ? screen->availableGeometry() : QRect(QPoint(0, 0), size());
}

QFont FrmIndexWatch::stripFont() const { return QFont(QStringLiteral("Segoe UI"), pointSize_, QFont::Bold); }

QRect FrmIndexWatch::placeArea() const {
    const QRect given = s_.placeArea ? s_.placeArea() : QRect();
    return given.isEmpty() ? desktopArea() : given;
}

// Caps a width at the place area: 1001 wanted in an area 800 wide gives 800, and in one 1920 wide
// stays 1001.
int FrmIndexWatch::fittedWidth(int wanted) const { return std::min(wanted, placeArea().width()); }

// Centres by the current width, so any resize has to come before it: a strip 1001 wide in an area
// 1920 wide starts (1920 - 1001) / 2 = 459 pixels from the area's left.
void FrmIndexWatch::placeAtTop() {
    const QRect area = placeArea();
    move(area.left() + (area.width() - width()) / 2, area.top());
}

void FrmIndexWatch::PlaceAgain() {
    if (userMoved_) return;
    if (width() > placeArea().width()) resize(placeArea().width(), height());  // the resize places it
    placeAtTop();
}

void FrmIndexWatch::tmrUpdate_Timer() {
    IndexTicker::RefreshItems(items_, s_.quotes, s_.dayNetPL ? s_.dayNetPL() : 0);
    DrawStrip();
}

// Redraws only when SetDayNetPL returns true, which spares a full layout and paint otherwise.
void FrmIndexWatch::ShowDayNetPL(std::int32_t dayNetPL) {
    if (IndexTicker::SetDayNetPL(items_, dayNetPL)) DrawStrip();
}

// Measures with stripFont, which follows pointSize_, so the result holds only for the size
// DrawStrip is trying at that moment.
int FrmIndexWatch::MeasureCell(const IndexWatchItem& item) const {
    const QFontMetrics fm(stripFont());
    const IndexTicker::CellTexts t = IndexTicker::TextsOf(item);
    return fm.horizontalAdvance(t.separator) + fm.horizontalAdvance(t.name) + fm.horizontalAdvance(t.value + t.change) + 30;
}

void FrmIndexWatch::DrawStrip() {
    // A widening below resizes the strip, whose resize would draw again in the middle.
    if (drawing_) return;
    // While this is set, a resize made below re-enters resizeEvent without replacing buffer_ or
    // starting a second drawing. It has to be cleared before leaving, or the strip would never
    // draw again.
    drawing_ = true;
    const IndexTicker::Theme& theme = IndexTicker::ThemeOf(darkTheme_);
    contentWidth_ = 0;
    std::vector<int> natural;
    // On a desktop narrower than the cells the text gets smaller, so the last cell (the day's net
    // profit and loss) stays on the screen.
    for (pointSize_ = 12;; --pointSize_) {
        contentWidth_ = 0;
        natural.clear();
        for (IndexWatchItem& item : items_) {
            item.CellWidth = MeasureCell(item);
            natural.push_back(item.CellWidth);
            contentWidth_ += item.CellWidth + 4;
        }
        if (pointSize_ <= kSmallestPoints || contentWidth_ + kFitMargin <= placeArea().width()) break;
    }
    const QFontMetrics fm(stripFont());
    // The strip widens when its cells no longer fit, up to the desktop's width (the cells then
    // share what there is); it never narrows here.
    if (contentWidth_ > width() && width() < fittedWidth(contentWidth_ + kFitMargin)) {
        resize(fittedWidth(contentWidth_ + kFitMargin), height());
        if (!userMoved_) placeAtTop();
    }
    QPalette pal = palette();
    pal.setColor(QPalette::Window, rgb(theme.background));
    setPalette(pal);
    // The pixmap has to match the window before the painter opens on it, as the resize above left
    // it at the old size.
    if (buffer_.size() != size()) buffer_ = QPixmap(size());
    buffer_.fill(rgb(theme.background));

    QPainter painter(&buffer_);
    painter.setFont(stripFont());
    int x = 4;
    const int y = 4;
    const int available = width() - 24;
    // One per cent of the window's height is added to the font's: 28 high adds 0.28, so a font
    // height of 20 gives cells of 20.
    const int h = round(height() * 0.01 + fm.height());
    const std::vector<int> widths = IndexTicker::LaidOutWidths(natural, available, contentWidth_);
    for (std::size_t i = 0; i < items_.size(); ++i) {
        DrawCell(painter, x, y, widths[i], h, items_[i]);
        x += widths[i] + 4;
    }
    painter.end();
    drawing_ = false;
    update();
}

// Centres the texts as one run and prints them left to right, print moving left on by each text's
// width. A text 70 wide in a cell of 100 starts 15 pixels in. A cell that is not an index uses the
// value's colour throughout and ends after the value, without change or arrow.
void FrmIndexWatch::DrawCell(QPainter& painter, int x, int y, int w, int h, const IndexWatchItem& item) const {
    const IndexTicker::Theme& theme = IndexTicker::ThemeOf(darkTheme_);
    const QColor valueColour = rgb(IndexTicker::ValueColour(item, theme));
    painter.fillRect(QRect(x, y, w, h), rgb(item.IsIndex ? theme.indexFill : theme.profitFill));
    const QFontMetrics fm(painter.font());
    const IndexTicker::CellTexts t = IndexTicker::TextsOf(item);
    const int th = fm.height();
    const int top = round((h - th) / 2.0 + y);
    const int tw = fm.horizontalAdvance(t.separator) + fm.horizontalAdvance(t.name) + fm.horizontalAdvance(t.value) +
                   fm.horizontalAdvance(t.change);
    int left = round((w - tw) / 2.0 + x);
    const auto print = [&](const QString& text, const QColor& colour) {
        painter.setPen(colour);
        // drawText takes the baseline, not the top, hence the added ascent.
        painter.drawText(left, top + fm.ascent(), text);
        left += fm.horizontalAdvance(text);
    };
    print(t.name, item.IsIndex ? rgb(theme.caption) : valueColour);
    print(t.separator, item.IsIndex ? rgb(theme.separator) : valueColour);
    print(t.value, valueColour);
    if (!item.IsIndex) return;
    print(t.change, rgb(IndexTicker::ChangeColour(item, theme)));
    const int arrowOf = IndexTicker::ArrowOf(item);
    if (arrowOf != 0) painter.drawPixmap(left + 5, top + 2, arrowOf > 0 ? up_ : down_);
}

// Only copies the finished pixmap, so uncovering the window costs no measuring; new values show
// only after DrawStrip.
void FrmIndexWatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, buffer_);
}

void FrmIndexWatch::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (isMinimized()) return;
    if (!drawing_) buffer_ = QPixmap(size());
    // Until the trader takes hold of the strip, any other width is put back to the fitted one:
    // with contentWidth_ 900 a window of 1001 becomes 903, given room. The second resize event
    // then finds the width right and goes on to DrawStrip.
    if (contentWidth_ > 0 && !userMoved_ && width() != fittedWidth(contentWidth_ + kFitMargin)) {
        resize(fittedWidth(contentWidth_ + kFitMargin), height());
        placeAtTop();
        return;  // the resize that follows draws
    }
    DrawStrip();
}

void FrmIndexWatch::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // A left press alone ends automatic placing and fitting, even if no drag follows.
        userMoved_ = true;
        const int hit = IndexTicker::HitCodeAt(event->position().x(), width());
        // The window system carries out the drag itself, which needs a native window. Hit code 2
        // moves the strip, 10 sizes it from the left edge and any other code from the right.
        if (QWindow* w = windowHandle()) {
            if (hit == 2)
                w->startSystemMove();
            else
                w->startSystemResize(hit == 10 ? Qt::LeftEdge : Qt::RightEdge);
        }
        raise();
    } else if (event->button() == Qt::RightButton && popup_) {
        // exec waits until the menu closes and returns null when nothing was chosen; that becomes
        // 0, which does nothing.
        const QAction* chosen = popup_->exec(event->globalPosition().toPoint());
        HandlePopupCommand(chosen ? chosen->data().toInt() : 0);
    }
}

void FrmIndexWatch::HandlePopupCommand(int id) {
    // Does nothing before Form_Load has built the menu, so commands can also be handled without
    // one.
    const auto check = [this](int item, bool on) {
        if (!popup_) return;
        for (QAction* a : popup_->actions())
            if (a->data().toInt() == item) a->setChecked(on);
    };
    switch (id) {
        case 1:
        case 2:
            // The next tick draws the strip in the new theme.
            darkTheme_ = id == 1;
            check(1, darkTheme_);
            check(2, !darkTheme_);
            break;
        case 3:
            check(3, true);
            check(4, false);
            DrawStrip();
            break;
        case 5:
            // Only this command stores Visible as False; closeEvent clears the check mark but
            // leaves the setting, so a strip closed in another way comes back at the next load.
            if (s_.setMenuCheck) s_.setMenuCheck(false);
            MdlINIReader::WriteIniValue(QStringLiteral("IndexWatch"), QStringLiteral("Visible"), false, s_.othersIni);
            close();
            break;
        default:
            break;
    }
}

void FrmIndexWatch::closeEvent(QCloseEvent* event) {
    // Stopped here so that no tick draws between closing and deletion.
    timer_->stop();
    if (s_.setMenuCheck) s_.setMenuCheck(false);
    QWidget::closeEvent(event);
}

}  // namespace zentor
