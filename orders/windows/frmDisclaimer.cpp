/*
 * Shows the disclaimer page in a modal dialog and reports whether the user agreed. ShowModal
 * creates the window, loads the page while pumping events, then runs the dialog; the result
 * travels through the caller's bool, which the window holds by reference. The check box governs
 * the Accept button. Sizes are worked out in twips as a share of the screen, and Form_Resize
 * applies them again whenever the window is resized.
 */
#include "orders/windows/frmDisclaimer.h"

#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "webview/BrowserLayout.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <cmath>

namespace zentor {

namespace {

using webview::kTwipsPerPixel;
using webview::TwipsToPixels;

// The design size of Accept and Cancel, in twips.
constexpr int kButtonWidth = 1215;
constexpr int kButtonHeight = 495;

QFont calibri12() {
    QFont font(QStringLiteral("Calibri"));
    font.setPointSizeF(12);
    return font;
}

// The browser in silent mode: the page's scripts raise no dialog of their own.
class SilentPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    // Empty or negative answers let a script carry on at once: a confirm counts as refused and a
    // prompt as cancelled.
    void javaScriptAlert(const QUrl&, const QString&) override {}
    bool javaScriptConfirm(const QUrl&, const QString&) override { return false; }
    bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override { return false; }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int,
                                  const QString&) override {}
};

}  // namespace

// The larger the screen, the smaller the share the window takes. The limits are inclusive: 1920
// pixels gives 0.65 by 0.55, 1921 already 0.6 by 0.5.
DisclaimerFactors DisclaimerSizeFactors(int screenWidthPixels) {
    if (screenWidthPixels <= 1024) return {0.8, 0.75};
    if (screenWidthPixels <= 1366) return {0.75, 0.7};
    if (screenWidthPixels <= 1600) return {0.7, 0.6};
    if (screenWidthPixels <= 1920) return {0.65, 0.55};
    if (screenWidthPixels <= 2560) return {0.6, 0.5};
    return {0.5, 0.4};
}

// All values are twips. For an inner size of 10000 x 6000 and buttons of 1215 x 495, the browser
// is 9800 x 4810 and the row starts at 100 + 4810 + 247 = 5157. The check box spans 300 to 6870,
// Cancel starts at 7070 and Accept at 8485, leaving 200 between neighbours. The check box width
// counts the Accept width twice, so that gap holds only while both buttons are equally wide. A
// small window can give negative sizes, which the caller must test.
DisclaimerPlaces DisclaimerLayout(int innerWidth, int innerHeight, int acceptWidth, int acceptHeight,
                                  int cancelWidth) {
    DisclaimerPlaces places;
    places.browserLeft = 100;
    places.browserTop = 100;
    places.browserWidth = innerWidth - 200;
    places.browserHeight = innerHeight - 2 * acceptHeight - 200;
    places.rowTop = places.browserTop + places.browserHeight + acceptHeight / 2;
    places.checkLeft = 300;
    places.checkWidth = innerWidth - 200 - 2 * acceptWidth - 800;
    places.acceptLeft = innerWidth - 100 - acceptWidth - 200;
    places.cancelLeft = places.acceptLeft - 200 - cancelWidth;
    return places;
}

frmDisclaimer::frmDisclaimer(Services services, bool& accepted, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      services_(std::move(services)),
      accepted_(accepted),
      WebBrowser(new QWebEngineView(this)),
      chkAgree(new QCheckBox(this)),
      cmdAccept(new QPushButton(QStringLiteral("&Accept"), this)),
      cmdCancel(new QPushButton(QStringLiteral("&Cancel"), this)) {
    setObjectName(QStringLiteral("frmDisclaimer"));
    setWindowTitle(QStringLiteral("Disclaimer"));
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSizeF(8.25);
    setFont(tahoma);
    resize(TwipsToPixels(11760), TwipsToPixels(6810));

    WebBrowser->setObjectName(QStringLiteral("WebBrowser"));
    // The page is replaced before the signal is connected below, because the connection belongs to
    // the page object and not to the view. The view is the page's parent and so deletes it.
    WebBrowser->setPage(new SilentPage(WebBrowser));
    // Every completed document loses its context menu.
    connect(WebBrowser->page(), &QWebEnginePage::loadFinished, this, [this](bool) {
        WebBrowser->page()->runJavaScript(
            QStringLiteral("document.oncontextmenu = function() { return false; }"));
    });

    chkAgree->setObjectName(QStringLiteral("chkAgree"));
    chkAgree->setText(QStringLiteral(
        "I have read, understood and agree to this disclaimer, acknowledge the risks involved and "
        "accept full responsibility."));
    chkAgree->setFont(calibri12());
    QPalette darkBlue = chkAgree->palette();
    darkBlue.setColor(QPalette::WindowText, QColor(0, 0, 192));
    chkAgree->setPalette(darkBlue);
    // Ticking enables Accept and clearing the tick disables it again.
    connect(chkAgree, &QCheckBox::toggled, cmdAccept, &QPushButton::setEnabled);

    for (QPushButton* button : {cmdAccept, cmdCancel}) {
        button->setFont(calibri12());
        // Keeps Enter from pressing whichever button the dialog would otherwise pick as its
        // default.
        button->setAutoDefault(false);
        button->resize(TwipsToPixels(kButtonWidth), TwipsToPixels(kButtonHeight));
    }
    cmdAccept->setObjectName(QStringLiteral("cmdAccept"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cmdAccept, &QPushButton::clicked, this, &frmDisclaimer::cmdAccept_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmDisclaimer::cmdCancel_Click);
}

frmDisclaimer::~frmDisclaimer() = default;

// The result is cleared first and set to true only by cmdAccept_Click, so closing the window from
// its title bar counts as a refusal. Form_Load runs before exec, so the wait for the page takes
// place before the dialog is shown.
bool frmDisclaimer::ShowModal(Services services, bool& accepted, QWidget* parent) {
    accepted = false;
    frmDisclaimer window(std::move(services), accepted, parent);
    window.Form_Load();
    window.exec();
    return accepted;
}

// Entry 0 is an empty filler that makes page numbers start at 1; with the one real page, LastPage_
// is 2 - 1 = 1. When no disclaimer is required the list is left as it was.
bool frmDisclaimer::disclaimer() {
    if (!services_.DisclaimerRequired) return false;
    Pages_ = QStringList{QString(), services_.serverBaseUrl + QStringLiteral("/api/") + services_.brandCode +
                                        QStringLiteral("/disclaimer.html")};
    LastPage_ = static_cast<std::int32_t>(Pages_.size() - 1);
    return true;
}

void frmDisclaimer::Form_Load() {
    disclaimer();
    // Unticking an already clear box raises no toggled signal, so Accept has to be disabled
    // separately.
    chkAgree->setChecked(false);
    cmdAccept->setEnabled(false);
    CurrentPage_ = 1;
    // On the last page the wording changes from agreeing to having read the content; with a single
    // page this applies at once.
    if (CurrentPage_ == LastPage_) {
        chkAgree->setText(QStringLiteral("I have read and understood the content."));
        cmdAccept->setText(QStringLiteral("Accept"));
    }
    // Without a page list (no disclaimer required) there is no page to show.
    if (CurrentPage_ < Pages_.size()) ShowPage(Pages_.at(CurrentPage_));
    Form_Resize();
}

// Loads a page and waits for it by pumping events, up to pageTimeout. A failed load also counts as
// complete, since the signal's success flag is ignored. On a time-out the function returns without
// clearing the page's storage, and the load is not stopped.
void frmDisclaimer::ShowPage(const QString& address) {
    const QString target = address.isEmpty() ? QStringLiteral("about:blank") : address.toLower();
    bool complete = false;
    // The handler writes to a local variable by reference, so it must be disconnected before the
    // function returns; a late signal would otherwise write to a dead stack slot.
    const QMetaObject::Connection done = connect(WebBrowser->page(), &QWebEnginePage::loadFinished, this,
                                                 [&complete](bool) { complete = true; });
    WebBrowser->setUrl(QUrl(target));
    const auto deadline = services_.clock.monotonic() + services_.pageTimeout;
    while (!complete && services_.clock.monotonic() < deadline) services_.pump.pump(5);
    disconnect(done);
    if (!complete) return;
    // Storage belongs to the loaded page's origin, so it can be cleared only once that page is
    // there.
    WebBrowser->page()->runJavaScript(QStringLiteral("sessionStorage.clear();"));
    WebBrowser->page()->runJavaScript(QStringLiteral("localStorage.clear();"));
}

void frmDisclaimer::cmdAccept_Click() {
    // Guards the result even if the click arrives while the button's enabled state does not match
    // the box.
    if (!chkAgree->isChecked()) {
        if (services_.showWarning) {
            services_.showWarning(
                QStringLiteral("Error"),
                QStringLiteral("You must agree to the terms and conditions before proceeding."));
        }
        return;
    }
    accepted_ = true;
    accept();
}

void frmDisclaimer::cmdCancel_Click() {
    accepted_ = false;
    reject();
}

void frmDisclaimer::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // A minimized window is left alone, so its layout is not worked out from a meaningless size.
    if (!isMinimized()) Form_Resize();
}

// Gives the window its share of the screen, centres it, then places the children from the size it
// really got. On a 1920 x 1080 screen that is about 1248 x 594 pixels. A size the user drags is
// therefore replaced by the computed one.
void frmDisclaimer::Form_Resize() {
    // The resize below can raise a resize event that leads back here; the flag stops that
    // recursion and must be cleared at every exit after it is set.
    if (laying_) return;
    laying_ = true;
    const QScreen* display = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    if (display != nullptr) {
        const QRect area = display->geometry();
        const DisclaimerFactors factors = DisclaimerSizeFactors(area.width());
        const int width = static_cast<int>(std::lround(area.width() * kTwipsPerPixel * factors.width));
        const int height = static_cast<int>(std::lround(area.height() * kTwipsPerPixel * factors.height));
        resize(TwipsToPixels(width), TwipsToPixels(height));
        // Centring uses the frame size, which includes the title bar, and adds the screen's own
        // offset, so it also works on a second screen.
        move(area.left() + (area.width() - frameGeometry().width()) / 2,
             area.top() + (area.height() - frameGeometry().height()) / 2);
    }
    const DisclaimerPlaces places = DisclaimerLayout(
        width() * kTwipsPerPixel, height() * kTwipsPerPixel, cmdAccept->width() * kTwipsPerPixel,
        cmdAccept->height() * kTwipsPerPixel, cmdCancel->width() * kTwipsPerPixel);
    // When the window is too small the browser keeps its former place instead of getting a
    // negative size; the check box is treated the same way.
    if (places.browserWidth >= 0 && places.browserHeight >= 0) {
        WebBrowser->setGeometry(TwipsToPixels(places.browserLeft), TwipsToPixels(places.browserTop),
                                TwipsToPixels(places.browserWidth), TwipsToPixels(places.browserHeight));
    }
    if (places.checkWidth >= 0) {
        chkAgree->setGeometry(TwipsToPixels(places.checkLeft), TwipsToPixels(places.rowTop),
                              TwipsToPixels(places.checkWidth), cmdAccept->height());
    }
    cmdAccept->move(TwipsToPixels(places.acceptLeft), TwipsToPixels(places.rowTop));
    cmdCancel->move(TwipsToPixels(places.cancelLeft), TwipsToPixels(places.rowTop));
    laying_ = false;
}

}  // namespace zentor
