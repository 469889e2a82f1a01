/*
 * Hosts the browser in a tool window and ties the link commands, the address bar and the page
 * together through binding_. Form_Load starts creation and the timer; commands and the Go button
 * navigate through NavigateTo, which holds an address until the browser is ready. The timer copies
 * the page's address back into txtAddress, the text that LinkItemText reports. Layout passes run
 * on load and on resize, and closing or destroying the window releases the browser.
 */
#include "webview/frmBrowser.h"

#include "webview/HostCommands.h"
#include "webview/WebViewLink.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace zentor::webview {

namespace {

QFont calibri12() {
    QFont font(QStringLiteral("Calibri"));
    font.setPointSizeF(12);
    return font;
}

// The window's own 32x32 icon: a globe.
QIcon browserIcon() {
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 90, 160), 2));
    painter.setBrush(QColor(200, 230, 250));
    painter.drawEllipse(QRectF(3, 3, 26, 26));
    painter.drawEllipse(QRectF(10, 3, 12, 26));
    painter.drawLine(QPointF(3, 16), QPointF(29, 16));
    return QIcon(picture);
}

// Each value is rounded on its own to the nearest pixel: 60 twips give 4, and 500 give 33.
QRect pixels(const TwipsRect& rect) {
    return {TwipsToPixels(rect.left), TwipsToPixels(rect.top), TwipsToPixels(rect.width),
            TwipsToPixels(rect.height)};
}

}  // namespace

frmBrowser::frmBrowser(const QString& programFolder, BrowserBinding::ShowMessage showMessage, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      PicBox(new QWidget(this)),
      lblAddress(new QLabel(QStringLiteral("&Address:"), PicBox)),
      txtAddress(new QLineEdit(PicBox)),
      cmdNavigate(new QPushButton(QStringLiteral("&Go>>"), PicBox)),
      PicWv(new QFrame(this)),
      Timer_Webview(new QTimer(this)) {
    setObjectName(QStringLiteral("frmBrowser"));
    setWindowTitle(QStringLiteral("Browser"));
    setWindowIcon(browserIcon());
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSizeF(8.25);
    setFont(tahoma);
    // A starting size of 522 by 531 pixels, replaced by the first layout pass.
    resize(TwipsToPixels(7830), TwipsToPixels(7965));

    PicBox->setObjectName(QStringLiteral("PicBox"));
    PicBox->setGeometry(0, 0, width(), TwipsToPixels(kAddressBarHeight));
    PicBox->hide();
    lblAddress->setObjectName(QStringLiteral("lblAddress"));
    lblAddress->setFont(calibri12());
    // The buddy makes the label's Alt+A shortcut move the focus to the address box.
    lblAddress->setBuddy(txtAddress);
    lblAddress->move(TwipsToPixels(240), TwipsToPixels(120));
    lblAddress->adjustSize();
    txtAddress->setObjectName(QStringLiteral("txtAddress"));
    txtAddress->setFont(calibri12());
    txtAddress->setGeometry(TwipsToPixels(kAddressBoxLeft), TwipsToPixels(60), TwipsToPixels(4000),
                            TwipsToPixels(405));
    txtAddress->setText(DefaultStartAddress());
    cmdNavigate->setObjectName(QStringLiteral("cmdNavigate"));
    cmdNavigate->setFont(calibri12());
    cmdNavigate->setAutoDefault(false);
    cmdNavigate->setDefault(false);
    // The left edge is provisional; applyLayout moves the button when the bar is shown.
    cmdNavigate->setGeometry(0, TwipsToPixels(45), TwipsToPixels(kGoButtonWidth), TwipsToPixels(405));
    connect(cmdNavigate, &QPushButton::clicked, this, &frmBrowser::cmdNavigate_Click);

    PicWv->setObjectName(QStringLiteral("PicWv"));
    PicWv->setFrameShape(QFrame::Box);
    PicWv->setFrameShadow(QFrame::Plain);
    PicWv->setLineWidth(1);
    // The panel paints its own background, which is what shows until the browser view covers it.
    PicWv->setAutoFillBackground(true);
    PicWv->setBackgroundRole(QPalette::Base);

    Timer_Webview->setObjectName(QStringLiteral("Timer_Webview"));
    Timer_Webview->setInterval(1000);
    connect(Timer_Webview, &QTimer::timeout, this, &frmBrowser::Timer_Webview_Timer);

    binding_.viewPanel = PicWv;
    binding_.userDataFolder = programFolder + QStringLiteral("/userdata/");
    binding_.showMessage = std::move(showMessage);
}

frmBrowser::~frmBrowser() {
    // Covers a window destroyed without being closed. The release must happen here, because the
    // base class would later delete the panel's children in its own order, and the page has to go
    // before its profile.
    if (!released_) {
        ClassA::ReleaseHandler(binding_);
        ClassB::ReleaseWebView(binding_);
    }
}

void frmBrowser::Form_Load() {
    comman::SetTopMost(this, true);
    // The text put in the box by the constructor, or changed since, becomes both the start page
    // and the address the timer compares with.
    StartAddress_ = txtAddress->text();
    RequestedAddress_ = txtAddress->text();
    Form_Resize();
    CreateWebView();
    Timer_Webview->start();
}

void frmBrowser::CreateWebView() {
    WebViewStarted_ = true;
    // Read later by ControllerCompleted, not during the call below, so it has to stay set until
    // the view exists.
    binding_.startAddress = StartAddress_;
    webview::CreateWebView(binding_);
    if (binding_.WebViewReady) mdlwv::ResizeWebView(binding_);
}

void frmBrowser::Form_Resize() {
    // applyLayout resizes the window, which brings control back here through resizeEvent; the
    // guard ends that recursion.
    if (laying_) return;
    laying_ = true;
    const QScreen* display = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    // The whole screen counts, including space taken by a taskbar; the fixed size serves when no
    // screen is found.
    const QRect area = display != nullptr ? display->geometry() : QRect(0, 0, 1024, 768);
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    // Pixels go in as twips and come back as pixels in applyLayout: a 1920 by 1080 screen gives an
    // outer window of 1344 by 756 at 288, 162.
    const BrowserLayout layout =
        LayOutBrowser(area.width() * kTwipsPerPixel, area.height() * kTwipsPerPixel,
                      (frame.width() - client.width()) * kTwipsPerPixel,
                      (frame.height() - client.height()) * kTwipsPerPixel, WorkstationMode_);
    applyLayout(layout);
    laying_ = false;
}

void frmBrowser::applyLayout(const BrowserLayout& layout) {
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    const QRect outer = pixels(layout.outer);
    // resize() sets the client area while the layout gives the size with the frame, so the frame's
    // share is taken off. move() below places the frame itself and needs no such correction.
    resize(outer.width() - (frame.width() - client.width()),
           outer.height() - (frame.height() - client.height()));
    // The layout assumes a screen starting at 0, 0; on one that starts at x 1920, a left edge of
    // 288 becomes 2208.
    move(outer.topLeft() + screenOffset());

    // Starting from the present geometry lets a size of -1 keep its old value.
    QRect panel = PicWv->geometry();
    panel.moveTo(TwipsToPixels(layout.viewPanel.left), TwipsToPixels(layout.viewPanel.top));
    // The sign is tested in twips because TwipsToPixels(-1) rounds to 0, which would collapse the
    // panel.
    if (layout.viewPanel.width >= 0) panel.setWidth(TwipsToPixels(layout.viewPanel.width));
    if (layout.viewPanel.height >= 0) panel.setHeight(TwipsToPixels(layout.viewPanel.height));
    PicWv->setGeometry(panel);

    // Comes after the resize above, so width() is already the new client width.
    PicBox->setGeometry(0, 0, width(), TwipsToPixels(kAddressBarHeight));
    if (layout.addressBarShown) {
        if (layout.addressBoxWidth >= 0)
            txtAddress->resize(TwipsToPixels(layout.addressBoxWidth), txtAddress->height());
        cmdNavigate->move(TwipsToPixels(layout.goButtonLeft), cmdNavigate->y());
    }
    txtAddress->setVisible(layout.addressBarShown);
    cmdNavigate->setVisible(layout.addressBarShown);
    // The label has no call of its own; as a child of PicBox it appears and disappears with it.
    PicBox->setVisible(layout.addressBarShown);

    // The browser does not follow the panel by itself, so it is fitted again after each pass once
    // it exists.
    if (binding_.WebViewReady) mdlwv::ResizeWebView(binding_);
}

QPoint frmBrowser::screenOffset() const {
    const QScreen* display = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    return display != nullptr ? display->geometry().topLeft() : QPoint();
}

void frmBrowser::Form_Activate() {
    // As if the trader had pressed Esc on the window that became active.
    QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : this;
    // Posted events must be on the heap, as the queue deletes them. They are delivered after the
    // activation has been handled, to the widget that has the focus at this moment.
    QApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    QApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
}

void frmBrowser::cmdNavigate_Click() { comman::NavigateTo(binding_, txtAddress->text()); }

void frmBrowser::Form_LinkExecute(const QString& command) {
    const HostCommand parsed = ParseHostCommand(command);
    switch (parsed.verb) {
        case HostVerb::Open:
            show();
            RequestedAddress_ = parsed.argument;
            txtAddress->setText(RequestedAddress_);
            comman::NavigateTo(binding_, txtAddress->text());
            comman::SetTopMost(this, true);
            break;
        // Unlike Open, this neither shows a hidden window nor renews its topmost state.
        case HostVerb::OpenUrl:
            RequestedAddress_ = parsed.argument;
            txtAddress->setText(RequestedAddress_);
            comman::NavigateTo(binding_, txtAddress->text());
            break;
        case HostVerb::Workstation:
            // The new mode shows at the next layout pass.
            if (const std::optional<bool> flag = ReadBooleanText(parsed.argument)) WorkstationMode_ = *flag;
            break;
        case HostVerb::None:
            break;
    }
}

QString frmBrowser::LinkItemText(const QString& item) const {
    // The answer is the box's text, not a fresh query, so it can trail the page by up to one timer
    // interval. Any other item gives an empty text.
    return item == QLatin1String(kAddressItem) ? txtAddress->text() : QString();
}

void frmBrowser::Timer_Webview_Timer() {
    // Before the browser is ready GetCurrentURL returns an empty text, which would wipe the
    // address from the box.
    if (!WebViewStarted_ || !binding_.WebViewReady) return;
    const QString current = comman::GetCurrentURL(binding_);
    if (current != RequestedAddress_ || current != txtAddress->text()) txtAddress->setText(current);
}

void frmBrowser::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Form_Resize();
}

void frmBrowser::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The event also arrives when the window loses activation, hence the second test.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) Form_Activate();
}

void frmBrowser::closeEvent(QCloseEvent* event) {
    // The timer stops before the browser goes, so no tick falls into the teardown.
    Timer_Webview->stop();
    ClassA::ReleaseHandler(binding_);
    ClassB::ReleaseWebView(binding_);
    // Tells the destructor that the release is done.
    released_ = true;
    event->accept();
    // Emitted last, so receivers find the browser already released and the event accepted.
    Q_EMIT closed();
}

}  // namespace zentor::webview
