/*
 * Draws the main window's status bar as a row of panels in one strip and decides when a panel has
 * to be redrawn. Writes come in through MdlStatusbar, which compares them with the panel's
 * remembered text or the state memo and passes on what differs. A panel that changes resizes
 * itself if it is self-sizing, repaints and emits a signal, which the bar relays and, for panel 1,
 * also uses to refit its height. Widths are kept in twips and turned into pixels when applied. At
 * start-up the added panels must exist before the memo is sized to the panel count.
 */
#include "shell/MdlStatusbar.h"

#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "platform/grid/GridColor.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QVariant>
#include <algorithm>

// The pictures live in this static library; Qt's resource initialiser has to be called from the
// global namespace.
static void initStatusbarResources() { Q_INIT_RESOURCE(statusbar); }

namespace zentor {

namespace {

using statusbar::kTwipsPerPixel;

// A value halfway between two pixels goes to the even one: 2.5 gives 2 and 3.5 gives 4.
int px(double twips) { return static_cast<int>(basic::roundHalfEven(twips / kTwipsPerPixel)); }

// Gives a null pixmap for Picture::None, which the panels treat as no picture. The initialiser has
// to run before the path is looked up: resources in a static library are not registered by
// themselves, and an unregistered path also loads as a null pixmap.
QPixmap resourcePicture(statusbar::Picture picture) {
    if (picture == statusbar::Picture::None) return {};
    initStatusbarResources();
    return QPixmap(QStringLiteral(":/statusbar/") + statusbar::PictureName(picture) + QStringLiteral(".png"));
}

// Room around a panel's content, in pixels.
constexpr int kPadding = 3;

}  // namespace

// Takes over the design, raising a width below the minimum to that minimum: 300 with a minimum of
// 500 starts at 500. The text goes straight into its member, so no changed signal is sent during
// construction.
StatusPanel::StatusPanel(const statusbar::PanelDesign& design, QWidget* parent)
    : QFrame(parent),
      number_(design.number),
      key_(design.key),
      text_(design.text),
      width_(std::max(design.width, design.minWidth)),
      minWidth_(design.minWidth),
      autoSize_(design.autoSize),
      alignment_(design.alignment) {
    setObjectName(QStringLiteral("Panels"));
    setProperty("index", number_);
    setProperty("key", key_);
    setToolTip(design.toolTip);
    setFrameStyle(design.bevel == statusbar::Bevel::Inset ? QFrame::Panel | QFrame::Sunken : QFrame::NoFrame);
    // Has to follow setFrameStyle, because a self-sizing panel counts its frame width in
    // contentWidth().
    applyWidth();
}

// Emits changed even when the text is the same as before; skipping repeats is left to
// MdlStatusbar. For panel 1 the signal also makes the bar refit its height.
void StatusPanel::setText(const QString& text) {
    text_ = text;
    if (autoSize_) applyWidth();
    update();
    Q_EMIT changed(number_);
}

void StatusPanel::setPicture(const QPixmap& picture) {
    picture_ = picture;
    if (autoSize_) applyWidth();
    update();
    Q_EMIT changed(number_);
}

// Pixels needed to show picture and text on one line. With a frame of 1, a picture of 16 and a
// text 40 wide this is 2 * (1 + 3) + 16 + 40 + 6 = 70. The sums must stay in step with paintEvent,
// or a self-sized panel would cut its own text.
int StatusPanel::contentWidth() const {
    int width = 2 * (frameWidth() + kPadding);
    if (!picture_.isNull()) width += picture_.width();
    if (!text_.isEmpty()) width += fontMetrics().horizontalAdvance(text_) + 2 * kPadding;
    return width;
}

// For a self-sizing panel width_ is a floor and is not overwritten by the content, so turning
// self-sizing off brings back the last width set.
double StatusPanel::widthTwips() const {
    if (!autoSize_) return width_;
    return std::max(width_, static_cast<double>(contentWidth() * kTwipsPerPixel));
}

void StatusPanel::setWidthTwips(double width) {
    width_ = std::max(width, minWidth_);
    applyWidth();
}

void StatusPanel::setAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    applyWidth();
}

void StatusPanel::applyWidth() {
    const int width = px(widthTwips());
    // Panel 1 takes whatever the others leave, so it is the one that yields when the bar is a few
    // pixels narrower than the window the widths were worked out for.
    setMinimumWidth(number_ == 1 ? px(minWidth_) : width);
    // With minimum and maximum equal the layout cannot change the panel's width. Panel 1 gets the
    // same cap but a lower minimum, so it can shrink and not grow.
    setMaximumWidth(width);
    updateGeometry();
}

QSize StatusPanel::sizeHint() const { return {px(widthTwips()), QFrame::sizeHint().height()}; }

namespace {

// The room a panel's text is drawn in, `panelWidth` pixels wide with a picture `pictureWidth` wide.
int textRoom(int panelWidth, int frame, int pictureWidth) {
    // Has to match the room paintEvent leaves for wrapped text. A panel 200 wide with a frame of 1
    // and a picture of 16 leaves 200 - 2 - 16 - 6 = 176; a panel too narrow for its picture leaves
    // 0 and not a negative width.
    return std::max(0, panelWidth - 2 * frame - pictureWidth - 2 * kPadding);
}

}  // namespace

// A result of 0 means the panel makes no demand on the height, and fitHeight then keeps the
// designed one. This covers the panels that do not wrap, an empty text and a panel with no room
// for text.
int StatusPanel::heightForText(int width) const {
    if (!wraps() || text_.isEmpty()) return 0;
    const int room = textRoom(width, frameWidth(), picture_.isNull() ? 0 : picture_.width());
    if (room <= 0) return 0;
    // The rectangle is made very tall so that the width alone decides where the lines break.
    const QRect lines = fontMetrics().boundingRect(QRect(0, 0, room, 1 << 20), Qt::TextWordWrap, text_);
    return lines.height() + 2 * frameWidth() + 2;
}

// Also fires when the height alone changes. For panel 1 this leads back into StatusBar::fitHeight,
// which stops the circle by not setting a height that already holds.
void StatusPanel::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    Q_EMIT resized(number_);
}

void StatusPanel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect area = contentsRect();
    painter.setClipRect(area);
    const int textWidth = text_.isEmpty() ? 0 : fontMetrics().horizontalAdvance(text_) + 2 * kPadding;
    const int used = (picture_.isNull() ? 0 : picture_.width()) + textWidth;
    // In an area 100 wide starting at 0, content 40 wide starts at 0 on the left, at 30 centred
    // and at 60 on the right. QRect::right() is the last pixel inside, hence the + 1.
    int x = area.left();
    if (alignment_ == statusbar::Alignment::Centre) x = area.left() + (area.width() - used) / 2;
    if (alignment_ == statusbar::Alignment::Right) x = area.right() + 1 - used;
    if (!picture_.isNull()) {
        painter.drawPixmap(x, area.top() + (area.height() - picture_.height()) / 2, picture_);
        x += picture_.width();
    }
    if (textWidth > 0 && wraps() && x + textWidth > area.right() + 1) {
        // Longer than the panel is wide: in lines, whole words where they fit.
        const int room = std::max(0, area.right() + 1 - x - 2 * kPadding);
        painter.drawText(QRect(x + kPadding, area.top(), room, area.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text_);
    } else if (textWidth > 0) {
        painter.drawText(QRect(x + kPadding, area.top(), textWidth - 2 * kPadding, area.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, text_);
    }
}

// A click is a press and a release of the left button on the same panel, as the common status bar
// reports it; the press that belongs to a double-click is reported as the double-click only. The
// panel keeps its mouse events (the press is accepted) so that the release comes back to it.
void StatusPanel::mousePressEvent(QMouseEvent* event) {
    // Another button clears the flag, so a right press between a left press and its release
    // cancels the click.
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void StatusPanel::mouseReleaseEvent(QMouseEvent* event) {
    // The flag is read before it is cleared, and the signal goes out last, when the panel's state
    // is already settled for any slot that runs.
    const bool click =
        pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (click) Q_EMIT clicked(number_);
}

void StatusPanel::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt sends press, release, double-click, release. The first pair has emitted clicked by now;
    // clearing the flag keeps the final release from emitting it a second time.
    pressed_ = false;
    event->accept();
    if (event->button() == Qt::LeftButton) Q_EMIT doubleClicked(number_);
}

StatusBar::StatusBar(QWidget* parent) : QStatusBar(parent), strip_(new QWidget(this)), layout_(nullptr) {
    setObjectName(QStringLiteral("StatusBar"));
    setSizeGripEnabled(false);
    layout_ = new QHBoxLayout(strip_);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    // The stretch stays the last layout item and takes up the space to the right of the panels.
    // addPanel relies on it being there before the first panel comes in.
    layout_->addStretch(1);
    addWidget(strip_, 1);
    for (const statusbar::PanelDesign& design : statusbar::DesignedPanels()) addPanel(design);
}

StatusPanel* StatusBar::panel(int number) const {
    if (number < 1 || number > panelCount()) return nullptr;
    return panels_[static_cast<std::size_t>(number - 1)];
}

// Inserts before the closing stretch: with 12 panels the layout holds 13 items and the new one
// goes to position 12. panel() finds a panel by its place in panels_, while the signals carry the
// design's number, so designs must be added in number order for the two to agree. The strip owns
// the panel as its Qt parent.
StatusPanel* StatusBar::addPanel(const statusbar::PanelDesign& design) {
    auto* panel = new StatusPanel(design, strip_);
    layout_->insertWidget(layout_->count() - 1, panel);
    connect(panel, &StatusPanel::changed, this, &StatusBar::panelChanged);
    connect(panel, &StatusPanel::clicked, this, &StatusBar::panelClicked);
    connect(panel, &StatusPanel::doubleClicked, this, &StatusBar::panelDoubleClicked);
    if (panel->number() == 1) {
        connect(panel, &StatusPanel::changed, this, &StatusBar::fitHeight);
        connect(panel, &StatusPanel::resized, this, &StatusBar::fitHeight);
    }
    panels_.push_back(panel);
    return panel;
}

std::vector<double> StatusBar::panelWidths() const {
    std::vector<double> widths;
    widths.reserve(panels_.size());
    for (const StatusPanel* panel : panels_) widths.push_back(panel->widthTwips());
    return widths;
}

void StatusBar::setPanelWidths(const std::vector<double>& widths) {
    // Surplus widths are ignored, and panels beyond the end of the list keep the width they have.
    const std::size_t n = std::min(widths.size(), panels_.size());
    for (std::size_t i = 0; i < n; ++i) panels_[i]->setWidthTwips(widths[i]);
}

void StatusBar::setDesignedHeight(int height) {
    designedHeight_ = height;
    fitHeight();
}

// As high as designed, or as panel 1's lines need while its text is longer than the panel is wide.
void StatusBar::fitHeight() {
    // No height has been designed yet, as while the constructor adds its panels.
    if (designedHeight_ <= 0) return;
    int wanted = designedHeight_;
    const StatusPanel* first = panel(1);
    // A hidden bar or one not yet laid out has no usable panel size, so it gets the designed
    // height alone.
    if (first && first->height() > 0 && isVisible()) {
        // The bar keeps its own margins about the panels.
        const int around = std::max(0, height() - first->height());
        // With a bar of 24 and a panel of 20 there are 4 pixels around it; a text that needs 49
        // then makes the bar 53 high.
        wanted = std::max(wanted, first->heightForText(first->width()) + around);
    }
    // Setting the height resizes panel 1, which calls this method again; the comparison ends that
    // loop.
    if (height() != wanted || minimumHeight() != wanted || maximumHeight() != wanted) setFixedHeight(wanted);
}

MdlStatusbar::MdlStatusbar(StatusBar& bar, Sources sources) : bar_(bar), sources_(std::move(sources)) {}

StatusPanel& MdlStatusbar::panelOrThrow(std::int32_t panel) const {
    StatusPanel* p = bar_.panel(panel);
    if (!p) throw BasicError(35600, QStringLiteral("Index out of bounds"));
    return *p;
}

void MdlStatusbar::SetPanelText(std::int32_t panel, const QString& text) {
    StatusPanel& p = panelOrThrow(panel);
    if (sources_.commandLineIsOne) {
        if (p.text() == text) return;
        p.setText(text);
        return;
    }
    if (p.tag() == text) return;
    // The tag is stored before setText emits changed, so a slot that writes the same text again is
    // stopped by the comparison above.
    p.setTag(text);
    p.setText(text);
}

void MdlStatusbar::SetPanelToolTip(std::int32_t panel, const QString& tip) {
    if (StatusPanel* p = bar_.panel(panel)) p->setToolTip(tip);
}

void MdlStatusbar::SetPanelState(std::int32_t state, std::int32_t panel, const QString& text) {
    if (panel > bar_.panelCount()) return;
    const bool halted = sources_.appHalted && sources_.appHalted();
    const std::int32_t live = sources_.liveNetPL ? sources_.liveNetPL() : 0;
    const std::int32_t day = sources_.dayNetPL ? sources_.dayNetPL() : 0;
    const auto drawing = memo_.Decide(state, panel, text, halted, live, day);
    // The memo rules found nothing to draw for this call, so the bar's updates are not even
    // suspended.
    if (!drawing) return;

    // One repaint for the whole change, also when drawing fails.
    struct Resume {
        StatusBar& bar;
        ~Resume() {
            bar.setUpdatesEnabled(true);
            bar.update();
        }
    } resume{bar_};
    // The guard already exists here, so updates come back on every way out, an exception included.
    bar_.setUpdatesEnabled(false);

    using Kind = statusbar::PanelDrawing::Kind;
    if (drawing->kind == Kind::Picture) {
        SetPanelPicture(static_cast<std::int16_t>(panel), drawing->picture,
                        static_cast<std::int16_t>(drawing->memo));
    } else if (drawing->kind == Kind::Text) {
        DrawPanelText(panel, drawing->text, drawing->backColour, drawing->foreColour,
                      static_cast<std::int16_t>(drawing->alignment));
        // DrawPanelText does not touch the memo, whereas SetPanelPicture stores it itself. Storing
        // after the drawing means that a drawing that throws leaves the old memo, and the same
        // state can be tried again.
        memo_.Store(panel, drawing->memo);
    }
}

// Adds the panels anew on each call, so it belongs in start-up once.
void MdlStatusbar::CreateStatusPanels() {
    bar_.setDesignedHeight(px(statusbar::kBarHeight));
    for (const statusbar::PanelDesign& design : statusbar::AddedPanels()) {
        bar_.addPanel(design)->setPicture(resourcePicture(design.picture));
    }
}

void MdlStatusbar::LoadPanelPictures() {
    memo_.Reset(bar_.panelCount());
    // Loaded up front so that a change of state costs a map lookup and not a load from the
    // resources.
    for (const statusbar::Picture picture : statusbar::StatePictures())
        pictures_[picture] = resourcePicture(picture);
}

void MdlStatusbar::DrawPanelText(std::int32_t panel, const QString& text, std::uint32_t backColour,
                                 std::uint32_t foreColour, std::int16_t alignment) {
    StatusPanel& p = panelOrThrow(panel);
    const int width = p.width();
    const int height = p.height();
    if (width <= 0 || height <= 0) return;

    // The drawing is 100 twips wider than the panel.
    QPixmap drawing(width + px(100), height);
    drawing.fill(grid::toQColor(backColour));
    QPainter painter(&drawing);
    QFont font(QStringLiteral("Calibri"));
    font.setPointSize(12);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(grid::toQColor(foreColour));
    const QFontMetrics metrics(font);
    const auto place =
        statusbar::PlaceText(width, height, metrics.horizontalAdvance(text), metrics.height(), alignment);
    // drawText expects the baseline, while the placed y is the top of the line: a top of 4 with an
    // ascent of 15 draws at 19.
    painter.drawText(place.x, place.y + metrics.ascent(), text);
    painter.end();

    // Must come before setPicture. The drawing is wider than the panel, so a self-sizing panel
    // would grow to fit it, and the next drawing would be wider still.
    p.setAutoSize(false);
    // Text left in place would be painted beside the drawing. An empty one is not written again,
    // which saves a changed signal.
    if (!p.text().isEmpty()) p.setText(QString());
    // Set before setPicture emits changed, so that a listener reading drawnText() gets the new
    // figure.
    p.setDrawnText(text);
    p.setPicture(drawing);
}

void MdlStatusbar::SetPanelPicture(std::int16_t panel, statusbar::Picture picture, std::int16_t memo) {
    if (memo_.value(panel) == memo) return;
    StatusPanel& p = panelOrThrow(panel);
    const auto found = pictures_.find(picture);
    // A picture not taken by LoadPanelPictures is loaded from the resources on the spot.
    p.setPicture(found != pictures_.end() ? found->second : resourcePicture(picture));
    memo_.Store(panel, memo);
}

void MdlStatusbar::LayoutPanelWidths(double scaleWidth) {
    if (bar_.panelCount() == 0) return;
    // The rules start from the present widths, and setWidthTwips then raises any result that falls
    // below a panel's minimum.
    bar_.setPanelWidths(statusbar::PanelWidthsForWindow(scaleWidth, bar_.panelWidths()));
}

}  // namespace zentor
