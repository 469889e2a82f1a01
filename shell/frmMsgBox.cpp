/*
 * Builds and runs a message box sized to its text. `MsgCstm`, to which `Msg` and `MsgOk` forward,
 * unloads the previous window, makes a new one, has `Arrange` lay it out and then either waits for
 * the answer or returns at once. `Arrange` measures the text in twips, takes the layout from the
 * shared rules and places the widgets in pixels. A pressed button sends its number and the check
 * box state to the service, which keeps them after the window has gone.
 */
#include "shell/frmMsgBox.h"

#include "platform/Basic.h"
#include "platform/BasicError.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <algorithm>

namespace zentor {

namespace {

using namespace MsgBoxRules;

// Measures stay in twips, as doubles, until a widget is placed; the rounding to whole pixels
// happens here.
int boxPx(double twips) {
    return static_cast<int>(basic::roundHalfEven(twips / MsgBoxRules::kTwipsPerPixel));
}

// The four values are rounded one by one, so the right edge can lie a pixel away from the rounded
// sum of left and width.
QRect pxRect(double left, double top, double width, double height) {
    return {boxPx(left), boxPx(top), boxPx(width), boxPx(height)};
}

QFont trebuchet(double points) {
    QFont font(QStringLiteral("Trebuchet MS"));
    font.setPointSizeF(points);
    return font;
}

// Callers write line breaks as CR LF; the label and the measures work with LF.
QString withLineFeeds(QString text) {
    // The pair goes first: were single CRs replaced before it, "a\r\nb" would get two line breaks
    // instead of one.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

QStyle::StandardPixmap standardPixmap(IconKind kind) {
    switch (kind) {
        case IconKind::Warning:
            return QStyle::SP_MessageBoxWarning;
        case IconKind::Information:
            return QStyle::SP_MessageBoxInformation;
        case IconKind::Error:
            return QStyle::SP_MessageBoxCritical;
        case IconKind::Question:
            return QStyle::SP_MessageBoxQuestion;
        case IconKind::None:
            break;
    }
    // Reached for `None`; `paintEvent` returns before it would ask for that picture.
    return QStyle::SP_CustomBase;
}

// The strip owns the button. The index counts from 0, while the number reported on a click counts
// from 1; `Arrange` adds the caption, place and click handler.
QPushButton* newButton(QWidget* strip, int index) {
    auto* button = new QPushButton(strip);
    button->setObjectName(QStringLiteral("btnAction"));
    button->setProperty("index", index);
    button->setFont(trebuchet(9.75));
    return button;
}

}  // namespace

FrmMsgBoxWindow::FrmMsgBoxWindow(QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      lblMsg_(new QLabel(this)),
      PicBox_(new QWidget(this)),
      chkDontAsk_(new QCheckBox(QStringLiteral("Don't ask me again"), this)) {
    setObjectName(QStringLiteral("frmMsgBox"));
    // Texts are measured with the window's font: the buttons' face at the default size.
    setFont(trebuchet(8.25));
    setFixedSize(boxPx(kDesignWidth), boxPx(kClientHeight));

    lblMsg_->setObjectName(QStringLiteral("lblMsg"));
    lblMsg_->setFont(trebuchet(9.75));
    lblMsg_->setGeometry(pxRect(960, kLabelTop, 2175, 375));

    PicBox_->setObjectName(QStringLiteral("PicBox"));
    PicBox_->setGeometry(pxRect(0, kClientHeight - kStripHeight, kDesignWidth, kStripHeight));

    QPushButton* first = newButton(PicBox_, 0);
    first->setGeometry(pxRect(kButtonLeft, kButtonTop, 975, kButtonHeight));
    btnAction_.push_back(first);

    chkDontAsk_->setObjectName(QStringLiteral("chkDontAsk"));
    chkDontAsk_->setFont(trebuchet(9));
    chkDontAsk_->setGeometry(pxRect(kCheckLeft, 1560, kCheckWidth, kCheckHeight));
    chkDontAsk_->hide();
}

// Meant to run once per window: each run connects the buttons again, and nothing here hides a
// button or check box left from an earlier run. `defaultBtn` must lie in 1 .. number of captions,
// because it indexes `btnAction_` unchecked.
void FrmMsgBoxWindow::Arrange(const QString& caption, std::int32_t msgIcon, const QString& prompt,
                              const QStringList& captions, bool showDontAsk, std::int32_t defaultBtn) {
    setWindowTitle(caption);

    icon_ = IconFor(msgIcon);
    if (Beeps(msgIcon)) QApplication::beep();
    update();

    const QString message = withLineFeeds(prompt);
    const QFontMetricsF metrics(font());
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    Measures m;
    // Line feeds count as breaks here, so the width is that of the longest line and the height
    // covers all lines.
    const QSizeF promptSize = metrics.size(0, message);
    m.promptWidth = promptSize.width() * MsgBoxRules::kTwipsPerPixel;
    m.promptHeight = promptSize.height() * MsgBoxRules::kTwipsPerPixel;
    m.lineHeight = metrics.size(0, QStringLiteral("H")).height() * MsgBoxRules::kTwipsPerPixel;
    for (const QString& c : captions) {
        // The four extra letters are measured along with the caption and give the button its side
        // margins.
        m.buttonWidths.push_back(metrics.horizontalAdvance(QStringLiteral("WWWW") + c) *
                                 MsgBoxRules::kTwipsPerPixel);
    }
    m.screenWidth = (screen ? screen->geometry().width() : 1024) * MsgBoxRules::kTwipsPerPixel;
    m.checkWidth = std::max(
        kCheckWidth, static_cast<double>(chkDontAsk_->sizeHint().width() * MsgBoxRules::kTwipsPerPixel));
    Layout layout = LayoutFor(msgIcon, showDontAsk, m);

    lblMsg_->setText(message);
    lblMsg_->setWordWrap(layout.wordWrap);
    const int labelWidth = boxPx(layout.labelWidth);
    // The label's font (9.75 points) is larger than the window font used for the measures above
    // (8.25), so the label itself is asked how high the text will be drawn. This needs its text,
    // its wrap mode and the final width to be set first.
    const int drawnHeight = layout.wordWrap ? lblMsg_->heightForWidth(labelWidth) : lblMsg_->sizeHint().height();
    // Comes before the geometry calls because the window, the label and the strip take their
    // heights from `layout`.
    FitMessageHeight(layout, drawnHeight * MsgBoxRules::kTwipsPerPixel);
    setFixedSize(boxPx(layout.windowWidth), boxPx(layout.clientHeight));
    lblMsg_->setGeometry(boxPx(layout.labelLeft), boxPx(layout.labelTop), labelWidth, boxPx(layout.labelHeight));

    PicBox_->setGeometry(pxRect(0, layout.clientHeight - kStripHeight, layout.windowWidth, kStripHeight));
    for (int i = 0; i < captions.size(); ++i) {
        // Button 0 exists since the constructor; the others are made on demand. With three
        // captions, the passes for 1 and 2 each add one.
        if (i >= static_cast<int>(btnAction_.size())) btnAction_.push_back(newButton(PicBox_, i));
        QPushButton* button = btnAction_[static_cast<std::size_t>(i)];
        const auto at = static_cast<std::size_t>(i);
        button->setGeometry(
            pxRect(layout.buttonLefts[at], kButtonTop, layout.buttonWidths[at], kButtonHeight));
        button->setText(captions[i]);
        button->show();
        connect(button, &QPushButton::clicked, this, [this, i] {
            // The signal goes out before `done`, so the answer is stored by the time a blocking
            // `exec` returns.
            Q_EMIT buttonPressed(i + 1, chkDontAsk_->isChecked());
            done(i + 1);
        });
    }

    if (showDontAsk) {
        chkDontAsk_->setChecked(false);
        chkDontAsk_->setGeometry(boxPx(kCheckLeft), boxPx(layout.checkTop), boxPx(m.checkWidth),
                                 std::max(boxPx(kCheckHeight), chkDontAsk_->sizeHint().height()));
        chkDontAsk_->show();
        chkDontAsk_->raise();
    }

    // The default button comes first in the tab order and holds the focus when the window opens;
    // Enter presses it.
    QPushButton* def = btnAction_[static_cast<std::size_t>(defaultBtn - 1)];
    QWidget* previous = def;
    // The remaining buttons follow in their own order: with three buttons and number 2 as default,
    // Tab goes 2, 1, 3 and then to the check box if it is shown.
    for (QPushButton* button : btnAction_) {
        if (button == def) continue;
        setTabOrder(previous, button);
        previous = button;
    }
    if (showDontAsk) setTabOrder(previous, chkDontAsk_);
    def->setDefault(true);
    def->setFocus();

    // Centred on the owner, or on the screen without one.
    const QRect area =
        parentWidget() ? parentWidget()->frameGeometry() : (screen ? screen->geometry() : QRect());
    // Uses the size fixed above, so the centring has to stay after the layout.
    QRect frame = rect();
    frame.moveCenter(area.center());
    move(frame.topLeft());
}

// The icon is drawn straight onto the window, after the base class has painted. `kIconPlace` is
// passed on as pixels, without the twip conversion used for the widgets.
void FrmMsgBoxWindow::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    if (icon_ == IconKind::None) return;
    QPainter painter(this);
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    style()
        ->standardIcon(standardPixmap(icon_), nullptr, this)
        .paint(&painter, kIconPlace, kIconPlace, size, size);
}

frmMsgBox::frmMsgBox(QWidget* owner, QString applicationTitle)
    : owner_(owner), applicationTitle_(std::move(applicationTitle)) {}

// The owner, as Qt parent, may have destroyed the window already; the QPointer then reads null and
// the delete does nothing.
frmMsgBox::~frmMsgBox() { delete window_.data(); }

// Closes the open window, if there is one, without taking an answer from it. It may run while that
// window's `exec` is still waiting further up the stack, hence the deferred deletion.
void frmMsgBox::Unload() {
    if (!window_) return;
    FrmMsgBoxWindow* window = window_.data();
    // Cleared first, so that a `MsgCstm` still waiting on this window sees it is no longer the
    // current one and does not delete it a second time.
    window_.clear();
    window->disconnect();
    // Hiding a dialog also ends its `exec` loop, which lets the waiting call return.
    window->hide();
    window->deleteLater();
}

std::int32_t frmMsgBox::MsgCstm(const QString& Promt, const QString& Title, std::int32_t MsgIcon,
                                std::int32_t& BtnsAlignment, std::int32_t& DefaultBtn, bool ShowDontAsk,
                                std::int32_t DialogBoxType, const QStringList& btnText) {
    Unload();
    // Loading the window forgets the answer of the last one.
    btnClicked_ = 0;
    dontAsk_ = false;
    // Checked after the unload and the reset: a call without captions still closes the earlier
    // window and clears its answer before it throws.
    if (btnText.isEmpty()) throw BasicError::subscriptOutOfRange();

    auto* window = new FrmMsgBoxWindow(owner_);
    window_ = window;
    // With the window as context object, the connection ends together with the window, and a
    // replaced window can no longer write an answer.
    QObject::connect(window, &FrmMsgBoxWindow::buttonPressed, window,
                     [this](std::int32_t number, bool dontAsk) {
                         btnClicked_ = number;
                         dontAsk_ = dontAsk;
                     });

    BtnsAlignment = 1;
    DefaultBtn = ClampDefaultButton(DefaultBtn, static_cast<int>(btnText.size()));
    window->Arrange(Title.isEmpty() ? applicationTitle_ : Title, MsgIcon, Promt, btnText, ShowDontAsk,
                    DefaultBtn);

    if (DialogBoxType == 1) {
        // Nobody waits for this window, so it deletes itself after closing; the QPointer `window_`
        // then turns null on its own.
        QObject::connect(window, &QDialog::finished, window, &QObject::deleteLater);
        window->show();
        return btnClicked_;
    }
    window->exec();
    // A later call may already have replaced (and unloaded) this window from inside the wait.
    if (window_ == window) {
        window_.clear();
        delete window;
    }
    return btnClicked_;
}

std::int32_t frmMsgBox::Msg(const QString& Promt, std::int32_t Buttons, const QString& Title,
                            std::int32_t MsgIcon, std::int32_t& BtnsAlignment, std::int32_t& DefaultBtn,
                            bool ShowDontAsk, std::int32_t DialogBoxType) {
    return MsgCstm(Promt, Title, MsgIcon, BtnsAlignment, DefaultBtn, ShowDontAsk, DialogBoxType,
                   StandardCaptions(Buttons));
}

std::int32_t frmMsgBox::MsgOk(const QString& Promt, const QString& Title, std::int32_t MsgIcon,
                              std::int32_t DialogBoxType) {
    // `MsgCstm` writes both values back through references; a notice has no use for them, so they
    // end here.
    std::int32_t alignment = 1;
    std::int32_t defaultButton = 1;
    return MsgCstm(Promt, Title, MsgIcon, alignment, defaultButton, false, DialogBoxType,
                   {QStringLiteral("OK")});
}

}  // namespace zentor
