#include "components/controls/popup/FrmPopupMessage.h"

#include "components/controls/popup/PopupRules.h"

#include <QApplication>
#include <QBitmap>
#include <QCloseEvent>
#include <QImage>
#include <QLabel>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <algorithm>
#include <array>
#include <functional>
#include <utility>

namespace zentor {

namespace {

using popup::twipsToPixels;

// Layout in twips: left, top, width, height.
constexpr std::array kHeaderRect{240, 720, 3420, 285};
constexpr std::array kMessageRect{240, 1080, 4575, 1440};
constexpr std::array kToggleRect{4605, 0, 300, 255};
constexpr std::array kCloseRect{4920, 0, 255, 255};
constexpr std::array kBgImageRect{0, 0, 5145, 555};

constexpr QRgb kFrameColour = qRgb(0x40, 0x40, 0x40);
constexpr QRgb kHeaderTextColour = qRgb(0x0F, 0x0F, 0x0F);
// The header picture keeps clear of pure black, which the colour key would cut out.
constexpr QRgb kStripColour = qRgb(0x2B, 0x2B, 0x2B);
constexpr QRgb kGlyphColour = qRgb(0xD8, 0xD8, 0xD8);
constexpr QRgb kRuleColour = qRgb(0xF5, 0x82, 0x1F);

QRect pixelRect(const std::array<int, 4>& twips) {
    return QRect(twipsToPixels(twips[0]), twipsToPixels(twips[1]), twipsToPixels(twips[2]),
                 twipsToPixels(twips[3]));
}

// The desktop's system colours by index (0 to 30), read from the application's palette.
QColor systemColour(int index) {
    struct Source {
        QPalette::ColorGroup group;
        QPalette::ColorRole role;
    };
    constexpr QPalette::ColorGroup A = QPalette::Active;
    static constexpr std::array<Source, 31> kSources{{
        {A, QPalette::Button},                       // 0 scroll bar
        {A, QPalette::Window},                       // 1 desktop
        {A, QPalette::Highlight},                    // 2 active caption
        {A, QPalette::Mid},                          // 3 inactive caption
        {A, QPalette::Window},                       // 4 menu
        {A, QPalette::Base},                         // 5 window
        {A, QPalette::Shadow},                       // 6 window frame
        {A, QPalette::WindowText},                   // 7 menu text
        {A, QPalette::Text},                         // 8 window text
        {A, QPalette::HighlightedText},              // 9 caption text
        {A, QPalette::Window},                       // 10 active border
        {A, QPalette::Window},                       // 11 inactive border
        {A, QPalette::Mid},                          // 12 application workspace
        {A, QPalette::Highlight},                    // 13 highlight
        {A, QPalette::HighlightedText},              // 14 highlighted text
        {A, QPalette::Button},                       // 15 button face
        {A, QPalette::Dark},                         // 16 button shadow
        {QPalette::Disabled, QPalette::Text},        // 17 grey text
        {A, QPalette::ButtonText},                   // 18 button text
        {QPalette::Disabled, QPalette::WindowText},  // 19 inactive caption text
        {A, QPalette::Light},                        // 20 button highlight
        {A, QPalette::Shadow},                       // 21 3-D dark shadow
        {A, QPalette::Midlight},                     // 22 3-D light
        {A, QPalette::ToolTipText},                  // 23 info text
        {A, QPalette::ToolTipBase},                  // 24 info background
        {A, QPalette::Button},                       // 25 (unused)
        {A, QPalette::Link},                         // 26 hot light
        {A, QPalette::Highlight},                    // 27 active caption gradient
        {A, QPalette::Mid},                          // 28 inactive caption gradient
        {A, QPalette::Highlight},                    // 29 menu highlight
        {A, QPalette::Window},                       // 30 menu bar
    }};
    const Source& source = kSources.at(static_cast<std::size_t>(index));
    return QApplication::palette().color(source.group, source.role);
}

QColor toQColor(std::uint32_t value) {
    const popup::OleColour colour = popup::decodeColour(value);
    if (colour.kind == popup::OleColour::System) return systemColour(colour.systemIndex);
    return QColor(colour.red, colour.green, colour.blue);
}

QFont tahoma(qreal points) {
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(points);
    font.setBold(true);
    return font;
}

// The dark header strip: a caption word at the left, an orange rule along the lower edge and the
// pin (slide away) and cross (close) glyphs at the right, under their click areas.
QPixmap headerPicture() {
    const QRect area = pixelRect(kBgImageRect);
    QPixmap picture(area.size());
    picture.fill(QColor(kStripColour));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);

    painter.fillRect(QRect(0, area.height() - 2, area.width(), 2), QColor(kRuleColour));

    painter.setPen(QColor(kGlyphColour));
    painter.setFont(tahoma(9));
    painter.drawText(QRect(8, 0, 200, area.height() - 2), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Zentor"));

    QPen glyph(QColor(kGlyphColour), 1.5);
    painter.setPen(glyph);
    const QRect toggle = pixelRect(kToggleRect);
    const QPointF pinHead(toggle.center().x() + 0.5, toggle.top() + 6.5);
    painter.drawEllipse(pinHead, 3, 3);
    painter.drawLine(QPointF(pinHead.x(), pinHead.y() + 3), QPointF(pinHead.x(), toggle.bottom() - 2));

    const QRectF cross = QRectF(pixelRect(kCloseRect)).adjusted(5, 5, -5, -5);
    painter.drawLine(cross.topLeft(), cross.bottomRight());
    painter.drawLine(cross.topRight(), cross.bottomLeft());
    return picture;
}

// A part of the window that takes the mouse: a press, a click (press and release on it) or
// nothing at all, so that the press does not reach the window behind it.
class PopupPart : public QLabel {
public:
    enum Reacts { OnPress, OnClick, Never };

    PopupPart(QWidget* parent, const QString& name, const std::array<int, 4>& twips, Reacts reacts,
              std::function<void()> action = {})
        : QLabel(parent), reacts_(reacts), action_(std::move(action)) {
        setObjectName(name);
        setGeometry(pixelRect(twips));
        setTextFormat(Qt::PlainText);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        event->accept();
        if (reacts_ == OnPress && action_) action_();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        event->accept();
        if (reacts_ == OnClick && action_ && rect().contains(event->position().toPoint())) action_();
    }

private:
    Reacts reacts_;
    std::function<void()> action_;
};

// The thin dark frame along the window's edges; the mouse passes through it.
class FrameShape : public QWidget {
public:
    explicit FrameShape(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("Shape1"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(0, 0, twipsToPixels(popup::kFormWidth), twipsToPixels(popup::kFormHeight));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(QColor(kFrameColour));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

// The window's own copy of the topmost switch: only the layer changes, a shown window stays shown.
void SetTopMost(QWidget* window, bool topMost) {
    if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == topMost) return;
    const bool visible = window->isVisible();
    const QRect geometry = window->geometry();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, topMost);  // hides a shown window
    window->setGeometry(geometry);
    if (visible) window->show();
}

}  // namespace

FrmPopupMessage::FrmPopupMessage()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
    setObjectName(QStringLiteral("FrmPopupMessage"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(twipsToPixels(popup::kFormWidth), twipsToPixels(popup::kFormHeight));
    setAutoFillBackground(true);

    auto* bgImage = new PopupPart(this, QStringLiteral("BgImage"), kBgImageRect, PopupPart::Never);
    bgImage->setPixmap(headerPicture());

    header_ = new PopupPart(this, QStringLiteral("Label_Header"), kHeaderRect, PopupPart::Never);
    header_->setFont(tahoma(12));
    header_->setWordWrap(true);
    header_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette headerPalette = header_->palette();
    headerPalette.setColor(QPalette::WindowText, QColor(kHeaderTextColour));
    header_->setPalette(headerPalette);

    message_ = new PopupPart(this, QStringLiteral("Label_Message"), kMessageRect, PopupPart::OnPress,
                             [this] { Q_EMIT fadeRequested(); });
    message_->setFont(tahoma(9.75));
    message_->setWordWrap(true);
    message_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    new PopupPart(this, QStringLiteral("Image_Togglebutton"), kToggleRect, PopupPart::OnClick,
                  [this] { Q_EMIT slideRequested(); });
    new PopupPart(this, QStringLiteral("Image_CloseButton"), kCloseRect, PopupPart::OnClick,
                  [this] { Q_EMIT fadeRequested(); });
    new FrameShape(this);
}

void FrmPopupMessage::showContent(const PopupRules& rules) {
    QPalette windowPalette = palette();
    windowPalette.setColor(QPalette::Window, toQColor(rules.backColor()));
    setPalette(windowPalette);

    // Both labels keep their width and grow downward to fit their text; the window cuts off
    // whatever reaches past its lower edge.
    header_->setText(rules.headerText());
    const QRect headerRect = pixelRect(kHeaderRect);
    header_->resize(headerRect.width(),
                    std::max(headerRect.height(), header_->heightForWidth(headerRect.width())));

    QPalette messagePalette = message_->palette();
    messagePalette.setColor(QPalette::WindowText, toQColor(rules.textColor()));
    message_->setPalette(messagePalette);
    message_->setText(rules.messageText());
    const QRect messageRect = pixelRect(kMessageRect);
    message_->resize(messageRect.width(),
                     std::max(messageRect.height(), message_->heightForWidth(messageRect.width())));

    applyColourKey();
}

void FrmPopupMessage::applyColourKey() {
    clearMask();
    QImage image = grab().toImage().convertToFormat(QImage::Format_ARGB32);
    bool anyBlack = false;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((line[x] & 0xFFFFFFu) != 0) continue;
            line[x] = qRgba(0, 0, 0, 0);
            anyBlack = true;
        }
    }
    // The mask keeps the pixels that are still opaque.
    if (anyBlack) setMask(QPixmap::fromImage(image).mask());
}

bool FrmPopupMessage::PlatformFadesWindows() {
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

void FrmPopupMessage::showState(const PopupRules& rules) {
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) != rules.topMost())
        SetTopMost(this, rules.topMost());
    // Platforms without a window manager (offscreen, minimal) cannot fade a window and say so on
    // every call; the popup only asks where the platform can.
    const double opacity = rules.windowAlpha() / 255.0;
    if (PlatformFadesWindows() && windowOpacity() != opacity) setWindowOpacity(opacity);
    const QPoint position = rules.geometryPixels().topLeft();
    if (pos() != position) move(position);
    if (rules.visible() && !isVisible()) show();
    if (!rules.visible() && isVisible()) hide();
}

void FrmPopupMessage::mousePressEvent(QMouseEvent* event) {
    event->accept();
    Q_EMIT fadeRequested();
}

void FrmPopupMessage::closeEvent(QCloseEvent* event) {
    event->ignore();
    Q_EMIT closeRequested();
}

}  // namespace zentor
