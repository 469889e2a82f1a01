/*
 * Shows the sign-in window and hands its contents to road_, which reads the boxes, moves the focus
 * and closes the window back through the LoginWindowFace methods. The constructor builds the
 * controls first and then fills them from the stored login memory, which may arm the timer for an
 * automatic run. The Login button, the Enter key and the timer end in the same road_.Run().
 * loading_ separates the filling of the check box by code from later changes, and closed_ is what
 * IsOpen reports. Two labels work as links through eventFilter, which also rewrites typed
 * characters.
 */
#include "account/windows/FrmLogin.h"

#include "account/windows/AccountForms.h"
#include "platform/BasicError.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

namespace zentor {

namespace {

using account_forms::px;

QFont loginFont(double points, bool bold = false) {
    QFont font(QStringLiteral("Calibri"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// The check box's value as the login memory stores it: 0 clear, 1 ticked, 2 greyed.
int rememberValue(Qt::CheckState state) {
    switch (state) {
        case Qt::Checked:
            return 1;
        case Qt::PartiallyChecked:
            return 2;
        default:
            return 0;
    }
}

// The inverse of rememberValue for 0, 1 and 2. Any other stored number shows as a clear box, so a
// stored 7 would go back as 0 at the next save.
Qt::CheckState rememberState(int value) {
    switch (value) {
        case 1:
            return Qt::Checked;
        case 2:
            return Qt::PartiallyChecked;
        default:
            return Qt::Unchecked;
    }
}

// Changes just the text colour in a copy of the label's palette, so its other colours stay as they
// were.
void setTextColour(QLabel* label, const QColor& colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

}  // namespace

// settings_ is bound before services is moved into road_; the declaration order in the class fixes
// this, so keep settings_ ahead of road_ there. road_ receives the window while its control
// pointers are still unset, so the face methods are usable only after buildControls.
FrmLogin::FrmLogin(LoginRoadServices services, FrmLoginHooks hooks, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      settings_(services.settings),
      hooks_(std::move(hooks)),
      road_(std::move(services), *this) {
    setObjectName(QStringLiteral("FrmLogin"));
    setWindowTitle(QStringLiteral(" Login..."));
    setFont(loginFont(9.75));
    // Qt holds back the resize event of a hidden widget until it is shown, so resizeEvent finds
    // the banner and the text boxes already built.
    setFixedSize(px(7545), px(3750));
    // Without mouse tracking, move events would arrive only while a button is held down, and the
    // link labels could not change colour on hover.
    setMouseTracking(true);
    buildControls();
    load();
}

void FrmLogin::buildControls() {
    imgBanner_ = new QLabel(this);
    imgBanner_->setObjectName(QStringLiteral("imgBanner"));
    imgBanner_->setScaledContents(true);
    imgBanner_->setMouseTracking(true);
    imgBanner_->installEventFilter(this);

    lblLOGIN_ = new QLabel(QStringLiteral("Login"), this);
    lblLOGIN_->setObjectName(QStringLiteral("lblLOGIN"));
    lblLOGIN_->setFont(loginFont(18, true));
    setTextColour(lblLOGIN_, QColor(0x40, 0x40, 0x40));
    lblLOGIN_->setGeometry(px(3600), px(240), px(3000), px(480));

    const auto caption = [this](int index, const char* text, int top) {
        auto* label = new QLabel(QString::fromLatin1(text), this);
        label->setObjectName(QStringLiteral("lblCaption"));
        label->setProperty("index", index);
        label->setGeometry(px(3600), top, px(3600), px(255));
        return label;
    };
    const auto box = [this](const char* name, int top) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setFont(loginFont(12));
        edit->setStyleSheet(QStringLiteral("QLineEdit { background: white; }"));
        edit->setGeometry(px(3600), top, px(3600), px(375));
        edit->installEventFilter(this);
        // The lambda reads cmdLogin_ when Enter is pressed, not now, so it may be connected before
        // the button exists. While the button is disabled, during a run or with the timer armed,
        // Enter starts nothing.
        connect(edit, &QLineEdit::returnPressed, this, [this] {
            if (cmdLogin_->isEnabled()) cmdLogin_->click();
        });
        return edit;
    };
    lblCaption0_ = caption(0, "User ID:", px(840));
    txtUserName_ = box("txtUserName", px(1095));
    lblCaption1_ = caption(1, "Password:", px(1560));
    txtPassword_ = box("txtPassword", px(1815));
    txtPassword_->setEchoMode(QLineEdit::Password);

    Check_Rpassword_ = new QCheckBox(this);
    Check_Rpassword_->setObjectName(QStringLiteral("Check_Rpassword"));
    Check_Rpassword_->setToolTip(account_forms::rememberTip());
    // Ticked before the signal is connected. In the other order this change would save the still
    // empty boxes over the stored login before load() has read it.
    Check_Rpassword_->setCheckState(Qt::Checked);
    Check_Rpassword_->setGeometry(px(3600), px(2310), px(240), px(255));
    // Setting the box from code stores the memory as a click does; only the load's fill does not.
    connect(Check_Rpassword_, &QCheckBox::stateChanged, this, [this] {
        if (!loading_) saveLoginMemory();
    });

    Label_RemPassword_ = new QLabel(QStringLiteral("&Keep me signed in"), this);
    Label_RemPassword_->setObjectName(QStringLiteral("Label_RemPassword"));
    Label_RemPassword_->setToolTip(account_forms::rememberTip());
    Label_RemPassword_->setTextFormat(Qt::PlainText);
    Label_RemPassword_->setGeometry(px(3870), px(2310), px(1700), px(255));
    // The ampersand marks the access key (Alt+K reaches the box) instead of being drawn.
    Label_RemPassword_->setBuddy(Check_Rpassword_);
    Label_RemPassword_->installEventFilter(this);
    Label_RemPassword_->setMouseTracking(true);

    Label_FPassword_ = new QLabel(QStringLiteral("Forgot Password"), this);
    Label_FPassword_->setObjectName(QStringLiteral("Label_FPassword"));
    Label_FPassword_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label_FPassword_->setGeometry(px(5600), px(2310), px(1600), px(255));
    Label_FPassword_->installEventFilter(this);
    Label_FPassword_->setMouseTracking(true);

    cmdLogin_ = new QPushButton(QStringLiteral("&Login"), this);
    cmdLogin_->setObjectName(QStringLiteral("cmdLogin"));
    cmdLogin_->setDefault(true);
    cmdLogin_->setGeometry(px(3600), px(2760), px(1700), px(420));
    connect(cmdLogin_, &QPushButton::clicked, this, [this] { road_.Run(); });

    cmdCancel_ = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel_->setGeometry(px(5500), px(2760), px(1700), px(420));
    connect(cmdCancel_, &QPushButton::clicked, this, [this] {
        // Cancel stores the memory before closing; Escape and the close box close the window
        // without this save.
        saveLoginMemory();
        CloseWindow();
    });

    tmrTimer_ = new QTimer(this);
    tmrTimer_->setObjectName(QStringLiteral("tmrTimer"));
    // The timer repeats by default, so its handler has to stop it to get a single run.
    tmrTimer_->setInterval(10);
    connect(tmrTimer_, &QTimer::timeout, this, &FrmLogin::tmrTimer_Timer);
}

void FrmLogin::load() {
    if (hooks_.loadFormPictures) {
        // The hook takes a non-const reference, so it needs a named string rather than the
        // temporary that objectName() returns.
        QString name = objectName();
        hooks_.loadFormPictures(name);
    }
    // Changing the check box fires stateChanged before the text boxes are filled. With a stored
    // state of 0 the box goes from ticked to clear, and without this flag the handler would save
    // an empty user id and password over the stored ones.
    loading_ = true;
    LoginMemory memory;
    try {
        settings_.LoadLoginSettings(memory);
    } catch (const BasicError&) {
        // A damaged remembered password leaves the password box empty; the rest is still shown.
    }
    Check_Rpassword_->setCheckState(rememberState(memory.rememberState));
    txtUserName_->setText(memory.userId);
    txtPassword_->setText(memory.password);
    loading_ = false;
    // A missing hook counts as not being logged in.
    const bool loggedIn = hooks_.isLoggedIn && hooks_.isLoggedIn();
    // The greyed state does not qualify, only a full tick. The button is disabled along with
    // arming the timer, so a click or Enter cannot start a run of its own before the tick;
    // SetBusy(false) enables it again.
    if (Check_Rpassword_->checkState() == Qt::Checked && !loggedIn) {
        tmrTimer_->start();
        cmdLogin_->setEnabled(false);
    }
}

void FrmLogin::tmrTimer_Timer() {
    if (hooks_.hideStudiesToolbarPane) hooks_.hideStudiesToolbarPane();
    // Stopped before the run, because if Run() lets events through, a timer still ticking would
    // start it a second time.
    tmrTimer_->stop();
    road_.Run();
}

void FrmLogin::saveLoginMemory() {
    try {
        settings_.SaveLoginSettings(Memory());
    } catch (const BasicError&) {
        // The memory is a convenience; a failure to store it never stops the window.
    }
}

// eventFilter passes at most one true, so the two labels are not red together; two false values
// put both back to black.
void FrmLogin::setLinkColours(bool forgotRed, bool rememberRed) {
    setTextColour(Label_FPassword_, forgotRed ? QColor(Qt::red) : QColor(Qt::black));
    setTextColour(Label_RemPassword_, rememberRed ? QColor(Qt::red) : QColor(Qt::black));
}

bool FrmLogin::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit && event->type() == QEvent::KeyPress) {
        // Typed characters go in upper case and "&" is refused; pasted text is taken as it is.
        const auto* key = static_cast<QKeyEvent*>(event);
        // Keys whose text is empty or a control character, such as the arrows, Backspace and
        // Enter, are not printable here and go on to the box. Combinations with Ctrl or Meta pass
        // too, which leaves shortcuts working.
        const QString text = key->text();
        const bool printable = !text.isEmpty() && text.at(0).isPrint() &&
                               !(key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
        if (printable) {
            // insert() replaces a selection as normal typing does. The key counts as handled even
            // when nothing is inserted, so typing "a&b" leaves "AB". This applies to the password
            // box as well.
            if (!text.contains(QLatin1Char('&'))) edit->insert(text.toUpper());
            return true;
        }
    } else if (edit && event->type() == QEvent::FocusIn) {
        // After the box's own focus handling, which may place the cursor.
        QMetaObject::invokeMethod(edit, &QLineEdit::selectAll, Qt::QueuedConnection);
    } else if (watched == Label_FPassword_ || watched == Label_RemPassword_) {
        if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) {
            // Taken here, so the window underneath does not turn the label back to black.
            setLinkColours(watched == Label_FPassword_, watched == Label_RemPassword_);
            return event->type() == QEvent::MouseMove;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            if (watched == Label_RemPassword_) {
                // Both a ticked and a greyed box become clear; a clear one becomes ticked.
                Check_Rpassword_->setCheckState(
                    Check_Rpassword_->checkState() == Qt::Unchecked ? Qt::Checked : Qt::Unchecked);
                saveLoginMemory();
            } else if (hooks_.showForgotPassword) {
                hooks_.showForgotPassword();
            }
            return true;
        }
    } else if (watched == imgBanner_ && event->type() == QEvent::MouseMove) {
        setLinkColours(false, false);
    }
    return QWidget::eventFilter(watched, event);
}

void FrmLogin::mouseMoveEvent(QMouseEvent* event) {
    setLinkColours(false, false);
    QWidget::mouseMoveEvent(event);
}

void FrmLogin::keyPressEvent(QKeyEvent* event) {
    // The window sees a key only when no control has taken it.
    const QWidget* focus = focusWidget();
    // Escape closes the window only while no child control has the focus. With the cursor in a
    // text box the key goes on to the base class instead.
    if (event->key() == Qt::Key_Escape && (focus == nullptr || focus == this)) {
        CloseWindow();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FrmLogin::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The banner ends px(400) short of the text boxes' left edge and of the window's bottom; max
    // keeps a very small window from producing a negative size.
    imgBanner_->setGeometry(0, 0, std::max(0, txtUserName_->x() - px(400)), std::max(0, height() - px(400)));
}

void FrmLogin::closeEvent(QCloseEvent* event) {
    // Covers closing by the title bar, which does not pass through CloseWindow. Stopping the timer
    // keeps an armed automatic login from running after the window has closed.
    closed_ = true;
    tmrTimer_->stop();
    QWidget::closeEvent(event);
}

QString FrmLogin::UserIdText() const { return txtUserName_->text(); }
QString FrmLogin::PasswordText() const { return txtPassword_->text(); }

LoginMemory FrmLogin::Memory() const {
    // The values are positional: check box state, user id, password. They must stay in the order
    // of LoginMemory's fields.
    return LoginMemory{rememberValue(Check_Rpassword_->checkState()), txtUserName_->text(),
                       txtPassword_->text()};
}

void FrmLogin::FocusBox(Box box, bool selectAll) {
    QLineEdit* edit = box == Box::UserId ? txtUserName_ : txtPassword_;
    edit->setFocus(Qt::OtherFocusReason);
    if (selectAll) edit->selectAll();
}

void FrmLogin::SetBusy(bool busy) {
    if (busy) {
        setCursor(Qt::BusyCursor);
    } else {
        unsetCursor();
    }
    // This also undoes the disabling done in load() when the automatic login was armed.
    cmdLogin_->setEnabled(!busy);
}

void FrmLogin::CloseWindow() {
    // Set ahead of close(), so IsOpen is already false for whatever the closing triggers.
    closed_ = true;
    close();
}

}  // namespace zentor
