/*
 * A small browser pane: an address list, navigation buttons and a web view that is created on
 * first use. Go and the toolbar obtain the view through browser(), which returns null and shows
 * the reason in a label when the engine may not start, so callers test the result. Signals of the
 * view maintain the loading flag and, when a load finishes, put its address on top of the list. A
 * guard flag keeps that list change from starting another navigation. The host window can be
 * prepared for OpenGL beforehand, before its native window exists.
 */
#include "monitors/windows/FrmBrowser.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "platform/WebEngineSandbox.h"

namespace zentor {

namespace {

constexpr int kBarHeight = 29;  // 435 twips

// Enter in the address list navigates.
class EnterFilter : public QObject {
public:
    // Owned by the browser pane as a child object, so the filter and its owner pointer go
    // together.
    EnterFilter(FrmBrowser* owner) : QObject(owner), owner_(owner) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                owner_->Go();
                // The key is consumed, so the line edit and combo box do not act on it as well.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    FrmBrowser* owner_;
};

}  // namespace

FrmBrowser::FrmBrowser(const QString& startingAddress, QWidget* parent) : QWidget(parent) {
    setObjectName(WindowName());
    setWindowTitle(QStringLiteral("Browser"));
    bar_ = new QWidget(this);
    bar_->setObjectName(QStringLiteral("PicBox"));
    toolbar_ = new QToolBar(bar_);
    toolbar_->setObjectName(QStringLiteral("ToolBar"));
    // Each word serves as caption, object name and the key that ToolbarButton compares, so a
    // change here needs the same change there.
    for (const char* key : {"Back", "Forward", "Stop", "Refresh", "Home"}) {
        QAction* a = toolbar_->addAction(QString::fromLatin1(key));
        a->setObjectName(QString::fromLatin1(key));
        const QString k = QString::fromLatin1(key);
        connect(a, &QAction::triggered, this, [this, k] { ToolbarButton(k); });
    }
    label_ = new QLabel(QStringLiteral("&Address:"), bar_);
    label_->setObjectName(QStringLiteral("lblAddress"));
    address_ = new QComboBox(bar_);
    address_->setObjectName(QStringLiteral("cboAddress"));
    address_->setEditable(true);
    // Typed text is not added by the combo box itself; entries come from the starting address and
    // from NavigationComplete.
    address_->setInsertPolicy(QComboBox::NoInsert);
    label_->setBuddy(address_);
    address_->lineEdit()->installEventFilter(new EnterFilter(this));
    connect(address_, &QComboBox::activated, this, [this] { Go(); });
    go_ = new QPushButton(QStringLiteral("&Go>>"), bar_);
    go_->setObjectName(QStringLiteral("Cmdgo"));
    connect(go_, &QPushButton::clicked, this, &FrmBrowser::Go);

    fault_ = new QLabel(this);
    fault_->setObjectName(QStringLiteral("lblBrowserFault"));
    fault_->setWordWrap(true);
    fault_->setAlignment(Qt::AlignCenter);
    fault_->hide();

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("timTimer"));
    timer_->setInterval(1);
    connect(timer_, &QTimer::timeout, this, &FrmBrowser::timTimer_Timer);

    // Comes after the label and timer are made, because a refused engine leads to showFault, which
    // uses both. The address stays in the box even then. With an empty address no engine is
    // started.
    if (!startingAddress.isEmpty()) {
        address_->setEditText(startingAddress);
        address_->addItem(startingAddress);
        if (QWebEngineView* view = browser()) {
            timer_->start();
            view->load(QUrl::fromUserInput(startingAddress));
        }
    }
    resize(800, 500);
}

QWebEngineView* FrmBrowser::browser() {
    // Made at the first navigation: a browser engine is a process of its own, and the pane opens
    // blank at every login. An engine that cannot start would end the whole program with it, so
    // it is not asked to.
    if (!browser_) {
        // Tested again on each call until a view exists, so a later navigation can succeed once
        // the refusal is gone.
        if (const QString refusal = WebEngineSandbox::StartRefusal(); !refusal.isEmpty()) {
            showFault(refusal);
            return nullptr;
        }
        browser_ = new QWebEngineView(this);
        browser_->setObjectName(QStringLiteral("brwWebBrowser"));
        connect(browser_, &QWebEngineView::loadStarted, this, [this] { loading_ = true; });
        // The success flag is ignored: a failed load also ends the loading state. The address is
        // taken from the view, so after a redirect the final one is listed, not the typed one.
        connect(browser_, &QWebEngineView::loadFinished, this, [this](bool) {
            loading_ = false;
            NavigationComplete(browser_->url().toString());
        });
        connect(browser_->page(), &QWebEnginePage::renderProcessTerminated, this,
                [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                    loading_ = false;
                    // A normal end of the process is no fault. Otherwise the view is kept, and the
                    // next Go loads into it.
                    if (status == QWebEnginePage::NormalTerminationStatus) return;
                    showFault(QStringLiteral("The page's process ended (exit code %1); Go loads the page again.")
                                  .arg(exitCode));
                });
        // A new load clears the message of an earlier fault.
        connect(browser_, &QWebEngineView::loadStarted, fault_, &QWidget::hide);
        // The view is made after the pane may have been laid out and shown, so it needs its own
        // geometry and an explicit show().
        browser_->setGeometry(0, kBarHeight, width(), std::max(0, height() - kBarHeight));
        browser_->show();
    }
    return browser_;
}

// isHidden() looks at the label's own state, so a fault is reported even while the pane around it
// is not on screen.
QString FrmBrowser::faultText() const { return fault_->isHidden() ? QString() : fault_->text(); }

void FrmBrowser::showFault(const QString& text) {
    timer_->stop();
    fault_->setText(text);
    fault_->setGeometry(0, kBarHeight, width(), std::max(0, height() - kBarHeight));
    fault_->show();
    // The label covers the same area as the web view and has to lie above it.
    fault_->raise();
}

FrmBrowser::~FrmBrowser() = default;

void FrmBrowser::PrepareHostWindow(QWidget& window) {
    // Must run before the native window is created; on a window that already has one it does
    // nothing, as it does when the engine may not start.
    if (window.testAttribute(Qt::WA_WState_Created) || !WebEngineSandbox::StartRefusal().isEmpty()) return;
    // A platform without OpenGL (the offscreen one) shows no page either, and is left alone.
    if (QOpenGLContext probe; !probe.create()) return;
    // A hidden OpenGL child makes Qt create the window for OpenGL from the start; it never draws.
    auto* surface = new QOpenGLWidget(&window);
    surface->setObjectName(QStringLiteral("brwPageSurface"));
    surface->setGeometry(0, 0, 0, 0);
    surface->hide();
}

void FrmBrowser::Go() {
    // Set while NavigationComplete rebuilds the list, so a signal from that change does not load
    // the page again.
    if (AddressListUpdating) return;
    const QString text = address_->currentText();
    if (text.trimmed().isEmpty()) return;
    QWebEngineView* view = browser();
    if (!view) return;
    timer_->start();
    view->load(QUrl::fromUserInput(text));
}

void FrmBrowser::ToolbarButton(const QString& key) {
    // Handled before browser() is called, so stopping never starts an engine.
    if (key == QLatin1String("Stop")) {
        timer_->stop();
        if (browser_) browser_->stop();
        return;
    }
    QWebEngineView* view = browser();
    if (!view) return;
    // Reached by any key but "Stop"; an unknown key starts the timer and navigates nowhere.
    timer_->start();
    if (key == QLatin1String("Back")) {
        view->back();
    } else if (key == QLatin1String("Forward")) {
        view->forward();
    } else if (key == QLatin1String("Refresh")) {
        view->reload();
    } else if (key == QLatin1String("Home")) {
        view->load(kHomePage);
    }
}

void FrmBrowser::NavigationComplete(const QString& address) {
    if (address.isEmpty()) return;
    AddressListUpdating = true;
    const int found = address_->findText(address);
    // The old entry is removed first, so an address is moved and not repeated: A, B, C becomes C,
    // A, B when C finishes loading.
    if (found >= 0) address_->removeItem(found);
    address_->insertItem(0, address);
    address_->setCurrentIndex(0);
    AddressListUpdating = false;
}

void FrmBrowser::timTimer_Timer() {
    // The first tick that finds no load running ends the timer; "Stop" and showFault end it
    // directly.
    if (!loading_) timer_->stop();
}

void FrmBrowser::FDPane1_OnShown() {
    if (setMenuCheck) setMenuCheck(true);
}

void FrmBrowser::FDPane1_OnHidden() {
    if (setMenuCheck) setMenuCheck(false);
}

void FrmBrowser::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    bar_->setGeometry(0, 0, width(), kBarHeight);
    toolbar_->setGeometry(0, 0, 260, kBarHeight);
    label_->setGeometry(264, 0, 60, kBarHeight);
    if (browser_) browser_->setGeometry(0, kBarHeight, width(), std::max(0, height() - kBarHeight));
    fault_->setGeometry(0, kBarHeight, width(), std::max(0, height() - kBarHeight));
    const int goWidth = 50;
    // Below 5000 twips the address list keeps its width.
    int listWidth = address_->width() > 0 ? address_->width() : 300;
    // At 15 twips a pixel the limit is passed from 334 pixels on. A width of 800 gives a list of
    // 412 and puts the button at 743; up to 448 the minimum of 60 applies.
    if (width() * 15 > 5000) listWidth = std::max(60, width() - 328 - goWidth - 10);
    address_->setGeometry(328, 3, listWidth, kBarHeight - 6);
    go_->setGeometry(328 + listWidth + 3, 2, goWidth, kBarHeight - 4);
}

}  // namespace zentor
