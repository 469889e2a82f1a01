/*
 * Keeps the picker's settings, paints them by hand and turns Qt mouse events into the control's
 * own signals. Setters store a value, notify and, where the look depends on it, schedule a
 * repaint; loading a property bag writes the fields directly instead. Painting and mouse handling
 * share the rectangle of the arrow, so a change to its geometry moves both. A left release inside
 * the control copies the settings into the shared palette state, runs the palette and takes over
 * the picked colour before Click is sent.
 */
#include "components/controls/colorpicker/ColorPicker.h"

#include "components/controls/colorpicker/frmColorPalette.h"
#include "platform/grid/GridColor.h"

#include <QColorDialog>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace zentor {

namespace {

// Mouse positions leave the control in twips: pixel 10 is sent as 150.
constexpr float kTwipsPerPixel = 15.0f;

// The numbers are separate bits, not a running count, so the middle button is 4; a button without
// a number gives 0.
int buttonNumber(Qt::MouseButton b) {
    switch (b) {
        case Qt::LeftButton: return 1;
        case Qt::RightButton: return 2;
        case Qt::MiddleButton: return 4;
        default: return 0;
    }
}

// Builds a bit mask: Shift with Alt gives 1 + 4 = 5.
int shiftState(Qt::KeyboardModifiers m) {
    return (m.testFlag(Qt::ShiftModifier) ? 1 : 0) | (m.testFlag(Qt::ControlModifier) ? 2 : 0) |
           (m.testFlag(Qt::AltModifier) ? 4 : 0);
}

}  // namespace

ColorPicker::ColorPicker(QWidget* parent, std::shared_ptr<PaletteCommon> common)
    : QWidget(parent), common_(common ? std::move(common) : std::make_shared<PaletteCommon>()) {
    setObjectName(QStringLiteral("ColorPicker"));
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt would send moves only while a button is held, and MouseMove would stay
    // silent on plain hovering.
    setMouseTracking(true);
    resize(60, kNewHeight);
    runPalette = [](frmColorPalette& palette) { palette.exec(); };
    // Only an empty slot is filled, so a dialog the owner put into the shared object stays in use.
    // The default is then seen by the other pickers that share it.
    if (!common_->showColorDialog) {
        common_->showColorDialog = []() -> std::optional<std::uint32_t> {
            const QColor chosen = QColorDialog::getColor(Qt::black, nullptr);
            // QColorDialog returns an invalid colour when it is cancelled; that becomes "no value"
            // rather than black.
            if (!chosen.isValid()) return std::nullopt;
            return grid::fromQColor(chosen);
        };
    }
}

ColorPicker::~ColorPicker() = default;

// Called after the field is stored, so a handler of the signal already reads the new value. The
// setters do not compare old and new, so setting the same value again notifies too.
void ColorPicker::changed(const char* bagKey, bool redraw) {
    Q_EMIT PropertyChanged(QString::fromLatin1(bagKey));
    if (redraw) update();
}

// Goes through the setters, so three PropertyChanged signals are sent, in this order.
void ColorPicker::placeAsSettingsPicker() {
    setBackColor(kMenuColour);
    setShowCustomColors(false);
    setShowSysColorButton(false);
}

void ColorPicker::setDefaultColor(std::uint32_t value) {
    defaultColor_ = value;
    changed("DefaultColor", false);
}
void ColorPicker::setColor(std::uint32_t value) {
    color_ = value;
    changed("Value", true);
}
void ColorPicker::setAppearance(std::int32_t value) {
    appearance_ = value;
    changed("Appearance", true);
}
void ColorPicker::setBackColor(std::uint32_t value) {
    backColor_ = value;
    changed("BackColor", true);
}
void ColorPicker::setShowDefault(bool value) {
    showDefault_ = value;
    changed("ShowDefault", false);
}
void ColorPicker::setShowCustomColors(bool value) {
    showCustomColors_ = value;
    changed("ShowCustomColors", false);
}
void ColorPicker::setShowMoreColors(bool value) {
    showMoreColors_ = value;
    changed("ShowMoreColors", false);
}
void ColorPicker::setDefaultCaption(const QString& value) {
    defaultCaption_ = value;
    changed("DefaultCaption", false);
}
void ColorPicker::setMoreColorsCaption(const QString& value) {
    moreColorsCaption_ = value;
    changed("MoreColorsCaption", false);
}
void ColorPicker::setShowSysColorButton(bool value) {
    showSysColorButton_ = value;
    changed("ShowSysColorButton", false);
}
void ColorPicker::setShowToolTips(bool value) {
    showToolTips_ = value;
    changed("ShowToolTips", false);
}

// Writes the fields directly, so loading sends no PropertyChanged and one repaint covers
// everything. The fallbacks must equal those in WriteProperties: a value left out there comes back
// only through the fallback here.
void ColorPicker::ReadProperties(const QVariantMap& bag) {
    const auto colour = [&](const char* key, std::uint32_t fallback) {
        // Read as 64 bits because system colours do not fit a signed 32-bit number. The cast also
        // accepts the signed form: -2147483644 becomes 0x80000004.
        return bag.contains(QLatin1String(key)) ? static_cast<std::uint32_t>(bag.value(QLatin1String(key)).toLongLong())
                                                : fallback;
    };
    const auto truth = [&](const char* key) { return bag.value(QLatin1String(key), true).toBool(); };
    const auto text = [&](const char* key, const char* fallback) {
        return bag.value(QLatin1String(key), QString::fromLatin1(fallback)).toString();
    };
    defaultColor_ = colour("DefaultColor", 0xFFFFFF);
    color_ = colour("Value", 0xFFFFFF);
    appearance_ = bag.value(QStringLiteral("Appearance"), static_cast<int>(ThreeD)).toInt();
    backColor_ = colour("BackColor", 0x8000000C);
    showDefault_ = truth("ShowDefault");
    showCustomColors_ = truth("ShowCustomColors");
    showMoreColors_ = truth("ShowMoreColors");
    defaultCaption_ = text("DefaultCaption", "Default");
    moreColorsCaption_ = text("MoreColorsCaption", "More Colors...");
    showSysColorButton_ = truth("ShowSysColorButton");
    showToolTips_ = truth("ShowToolTips");
    update();
}

// A picker with default settings gives an empty bag; one whose colour alone was set to 255 gives a
// bag with the single key "Value".
QVariantMap ColorPicker::WriteProperties() const {
    QVariantMap bag;
    const auto put = [&](const char* key, const QVariant& value, const QVariant& fallback) {
        if (value != fallback) bag.insert(QString::fromLatin1(key), value);
    };
    put("DefaultColor", static_cast<qlonglong>(defaultColor_), qlonglong{0xFFFFFF});
    put("Value", static_cast<qlonglong>(color_), qlonglong{0xFFFFFF});
    put("Appearance", appearance_, static_cast<int>(ThreeD));
    put("BackColor", static_cast<qlonglong>(backColor_), qlonglong{0x8000000C});
    put("ShowDefault", showDefault_, true);
    put("ShowCustomColors", showCustomColors_, true);
    put("ShowMoreColors", showMoreColors_, true);
    put("DefaultCaption", defaultCaption_, QStringLiteral("Default"));
    put("MoreColorsCaption", moreColorsCaption_, QStringLiteral("More Colors..."));
    put("ShowSysColorButton", showSysColorButton_, true);
    put("ShowToolTips", showToolTips_, true);
    return bag;
}

// The corner points are inclusive. At 60 x 21 the 3-D arrow spans x 45 to 58 and y 2 to 19, which
// is the area the mouse handlers test.
QRect ColorPicker::ArrowRect() const {
    const int w = width();
    const int h = height();
    if (appearance_ == ThreeD) return QRect(QPoint(w - 15, 2), QPoint(w - 2, h - 2));
    return QRect(QPoint(w - 15, 0), QPoint(w, h));
}

// At 60 x 21 the 3-D swatch runs from (4, 4) to (43, 17), ending short of the arrow's left edge at
// 45.
QRect ColorPicker::SwatchRect() const {
    const int w = width();
    const int h = height();
    if (appearance_ == ThreeD) return QRect(QPoint(4, 4), QPoint(w - 17, h - 4));
    return QRect(QPoint(3, 3), QPoint(w - 17, h - 3));
}

void ColorPicker::paintEvent(QPaintEvent*) {
    ++drawCount_;
    QPainter p(this);
    const int w = width();
    const int h = height();
    p.fillRect(rect(), grid::toQColor(backColor_));
    const QColor shadow = grid::toQColor(grid::kSysButtonShadow);
    const QColor light = grid::toQColor(0x80000014u);
    // The second colour is drawn last and so owns the top-right and bottom-left corner pixels.
    // Dark then light looks sunken, light then dark looks raised.
    const auto edge = [&](const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
        p.setPen(topLeft);
        p.drawLine(r.left(), r.top(), r.right(), r.top());
        p.drawLine(r.left(), r.top(), r.left(), r.bottom());
        p.setPen(bottomRight);
        p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        p.drawLine(r.right(), r.top(), r.right(), r.bottom());
    };
    const bool threeD = appearance_ == ThreeD;
    // Outer frame: sunken 3-D edge, or a one-pixel flat frame.
    if (threeD) {
        edge(QRect(0, 0, w, h), shadow, light);
        edge(QRect(1, 1, w - 2, h - 2), grid::toQColor(0x80000015u), grid::toQColor(0x80000016u));
    } else {
        p.setPen(shadow);
        // drawRect's outline reaches one pixel beyond the given width and height, hence the - 1
        // here and the adjusted rectangles below.
        p.drawRect(0, 0, w - 1, h - 1);
    }
    // Arrow button.
    const QRect a = ArrowRect();
    // Uses right minus left as the width, one less than the inclusive rectangle: 45 to 58 is
    // painted as 13 columns, 45 to 57.
    const QRect arrow(a.left(), a.top(), a.right() - a.left(), a.bottom() - a.top());
    p.fillRect(arrow, grid::toQColor(grid::kSysButtonFace));
    if (threeD && !arrowPressed_)
        edge(arrow.adjusted(0, 0, -1, -1), light, shadow);
    else {
        p.setPen(shadow);
        p.drawRect(arrow.adjusted(0, 0, -1, -1));
    }
    QRect glyph = arrow;
    // One pixel down and right makes the 3-D arrow look pushed in; the flat style does not move
    // it.
    if (threeD && arrowPressed_) glyph.translate(1, 1);
    const int cx = glyph.center().x();
    const int cy = glyph.center().y();
    p.setPen(Qt::NoPen);
    p.setBrush(grid::toQColor(grid::kSysButtonText));
    // Points downwards: with the centre at (51, 10) the corners are (48, 9), (55, 9) and (51, 13).
    const QPoint tri[3] = {QPoint(cx - 3, cy - 1), QPoint(cx + 4, cy - 1), QPoint(cx, cy + 3)};
    p.drawPolygon(tri, 3);
    p.setBrush(Qt::NoBrush);
    // Swatch in the colour, framed in the disabled-text colour.
    const QRect s = SwatchRect();
    const QRect swatch(s.left(), s.top(), s.right() - s.left(), s.bottom() - s.top());
    p.fillRect(swatch, grid::toQColor(color_));
    p.setPen(grid::toQColor(grid::kSysGrayText));
    p.drawRect(swatch.adjusted(0, 0, -1, -1));
    if (hasFocus_) {
        QPen dotted(grid::toQColor(grid::kSysButtonText));
        dotted.setStyle(Qt::DotLine);
        p.setPen(dotted);
        p.drawRect(threeD ? QRect(QPoint(6, 6), QPoint(w - 20, h - 7)) : QRect(QPoint(5, 5), QPoint(w - 20, h - 6)));
    }
}

// MouseDown goes out for a press anywhere, but only a left press on the arrow, edges included,
// changes its look. Nothing opens yet; that waits for the release.
void ColorPicker::mousePressEvent(QMouseEvent* event) {
    const QPoint pt = event->position().toPoint();
    Q_EMIT MouseDown(buttonNumber(event->button()), shiftState(event->modifiers()), pt.x() * kTwipsPerPixel,
                     pt.y() * kTwipsPerPixel);
    const QRect a = ArrowRect();
    if (event->button() == Qt::LeftButton && pt.x() >= a.left() && pt.x() <= a.right() && pt.y() >= a.top() &&
        pt.y() <= a.bottom()) {
        arrowPressed_ = true;
        update();
    }
}

void ColorPicker::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pt = event->position().toPoint();
    Q_EMIT MouseMove(buttonNumber(event->button()), shiftState(event->modifiers()), pt.x() * kTwipsPerPixel,
                     pt.y() * kTwipsPerPixel);
    const QRect a = ArrowRect();
    // Leaving the arrow with the button held raises it again, and coming back does not press it a
    // second time. The palette can still open, because the release handler tests the whole control
    // and not this flag.
    if (arrowPressed_ && (pt.x() < a.left() || pt.x() > a.right() || pt.y() < a.top() || pt.y() > a.bottom())) {
        arrowPressed_ = false;
        update();
    }
}

void ColorPicker::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pt = event->position().toPoint();
    Q_EMIT MouseUp(buttonNumber(event->button()), shiftState(event->modifiers()), pt.x() * kTwipsPerPixel,
                   pt.y() * kTwipsPerPixel);
    if (event->button() != Qt::LeftButton) return;
    // The flag is cleared before the palette opens, since ShowPalette does not return until the
    // palette is done and the arrow would be painted as pressed meanwhile.
    if (arrowPressed_) {
        arrowPressed_ = false;
        update();
    }
    // Qt delivers the release to the widget that got the press even when the pointer has left it.
    // Letting go outside, say at x = -5, therefore cancels: no palette and no Click.
    if (pt.x() >= 0 && pt.x() <= width() && pt.y() >= 0 && pt.y() <= height()) {
        ShowPalette();
        // The host hears the click after the palette has closed.
        Q_EMIT Click();
    }
}

// Qt sends the second press of a double click here instead of to mousePressEvent, so that press
// gives no MouseDown and does not push the arrow.
void ColorPicker::mouseDoubleClickEvent(QMouseEvent*) { Q_EMIT DblClick(); }

void ColorPicker::resizeEvent(QResizeEvent*) {
    Q_EMIT Resize();
    // The inner resize brings another resize event. A height of 10 is thus announced first and 19
    // afterwards, where the test fails and the recursion ends.
    if (height() < kMinimumHeight) resize(width(), kMinimumHeight);
    update();
}

void ColorPicker::focusInEvent(QFocusEvent*) {
    hasFocus_ = true;
    update();
}

void ColorPicker::focusOutEvent(QFocusEvent*) {
    hasFocus_ = false;
    update();
}

void ColorPicker::ShowPalette() {
    // The settings object belongs to the shared state, so pickers with a common owner overwrite
    // each other's values. All of them are therefore written anew at each opening, before the
    // palette is built.
    PaletteSettings& s = common_->settings;
    s.DefaultColor = defaultColor_;
    s.DefaultCaption = defaultCaption_;
    s.MoreColorsCaption = moreColorsCaption_;
    s.ShowDefault = showDefault_;
    s.ShowCustomColors = showCustomColors_;
    s.ShowMoreColors = showMoreColors_;
    s.ShowSysColorButton = showSysColorButton_;
    s.ShowToolTips = showToolTips_;
    frmColorPalette palette(*common_);
    const QPoint below = mapToGlobal(QPoint(0, height()));
    int top = below.y();
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // bottom() is the last row on the screen, so + 1 is the first row below it. With rows 0 to
    // 1079, a palette 200 high fits at top 880 and flips above the control at 881.
    if (screen && top + palette.height() > screen->geometry().bottom() + 1)
        top = mapToGlobal(QPoint(0, 0)).y() - palette.height();
    palette.move(below.x(), top);
    // Has to return only after the palette is finished, because IsCanceled and SelectedColor are
    // read right after it.
    if (runPalette) runPalette(palette);
    // Stored directly: a pick is not a setter's change.
    if (!palette.IsCanceled) color_ = palette.SelectedColor;
    update();
}

}  // namespace zentor
