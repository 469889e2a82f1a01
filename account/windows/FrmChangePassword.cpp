/*
 * Lets the user change the password, and supplies the password box and the "Keep me signed in" box
 * used to build such windows. MakePasswordBox cleans the text as it is typed, KeepSignedInBox ties
 * a check box to Users.ini, and FrmChangePassword lays them out. A click on Change hands the three
 * texts to ChangePasswordFlow, whose outcome decides which boxes are cleared, where the focus goes
 * and whether the window closes.
 */
#include "account/windows/FrmChangePassword.h"

#include "account/windows/AccountForms.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace zentor {

namespace {

// Selects the whole text when the box is entered.
class SelectOnFocus final : public QObject {
public:
    using QObject::QObject;
    // The selection is put off with a zero timer: when a mouse click brings the focus, the press
    // is handled after FocusIn and would clear a selection made at once. With edit as the
    // receiver, the call is dropped if the box is destroyed first. Returning false lets the box
    // handle the event itself.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn)
            if (auto* edit = qobject_cast<QLineEdit*>(watched))
                QTimer::singleShot(0, edit, &QLineEdit::selectAll);
        return false;
    }
};

}  // namespace

KeepSignedInBox::KeepSignedInBox(QString usersIniPath, QWidget* parent)
    : QObject(parent), usersIniPath_(std::move(usersIniPath)) {
    box_ = new QCheckBox(parent);
    box_->setObjectName(QStringLiteral("Check_Rpassword"));
    box_->setToolTip(account_forms::rememberTip());
    // The stored state is set before toggled is connected, so opening a window does not write the
    // value just read back to the file.
    box_->setChecked(ReadKeepSignedIn(usersIniPath_));
    label_ = new QLabel(QStringLiteral("&Keep me signed in"), parent);
    label_->setObjectName(QStringLiteral("Label_RemPassword"));
    label_->setToolTip(account_forms::rememberTip());
    // The buddy is what turns the "&" in the label's text into a keyboard shortcut for the check
    // box.
    label_->setBuddy(box_);
    label_->installEventFilter(this);
    connect(box_, &QCheckBox::toggled, this, [this](bool on) { WriteKeepSignedIn(usersIniPath_, on); });
}

bool KeepSignedInBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == label_ && event->type() == QEvent::MouseButtonRelease) {
        // setChecked emits toggled, so a click on the label is saved by the same connection as a
        // click on the box.
        box_->setChecked(!box_->isChecked());
        return true;
    }
    return QObject::eventFilter(watched, event);
}

QLineEdit* MakePasswordBox(const QString& name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(12);
    edit->installEventFilter(new SelectOnFocus(edit));
    // textEdited fires for the user's edits but not for setText, so writing the filtered text back
    // does not call this again. For the same reason, text set by the program is not filtered here.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const QString filtered = PasswordBoxText(text);
        if (filtered == text) return;
        // setText moves the cursor to the end, so its place is worked out first, moved left by the
        // number of characters dropped. If "AB&C" with the cursor at 3 becomes "ABC", the cursor
        // goes to 3 - 1 = 2; a change of case alone leaves it in place.
        const int cursor = edit->cursorPosition() - static_cast<int>(text.size() - filtered.size());
        edit->setText(filtered);
        edit->setCursorPosition(std::max(0, cursor));
    });
    return edit;
}

FrmChangePassword::FrmChangePassword(AccountContext context, QString usersIniPath, QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      flow_(std::move(context)) {
    setObjectName(QStringLiteral("FrmChangePassword"));
    setWindowTitle(QStringLiteral("Change Password..."));
    // The window deletes itself when it closes, also through accept() or reject(), so it must be
    // created with new and a caller must not keep a plain pointer to it.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* heading = new QLabel(QStringLiteral("Change Password"), this);
    heading->setObjectName(QStringLiteral("lblCHANGEPASSWORD"));
    heading->setFont(QFont(QStringLiteral("Calibri"), 18, QFont::Bold));
    txtOldPassword_ = MakePasswordBox(QStringLiteral("txtOldPassword"), this);
    txtNewPassword_ = MakePasswordBox(QStringLiteral("txtNewPassword"), this);
    txtConfirmPassword_ = MakePasswordBox(QStringLiteral("txtConfirmPassword"), this);
    cmdOK_ = new QPushButton(QStringLiteral("&Change"), this);
    cmdOK_->setObjectName(QStringLiteral("cmdOK"));
    cmdOK_->setDefault(true);
    auto* cmdCancel = new QPushButton(QStringLiteral("Ca&ncel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // The path is moved from here and must not be used further down. The object is a child of the
    // window and is deleted with it.
    auto* keep = new KeepSignedInBox(std::move(usersIniPath), this);
    auto* forgot = new QLabel(QStringLiteral("Forgot Password"), this);
    forgot->setObjectName(QStringLiteral("lblForgotPassword"));
    auto* banner = new QLabel(this);
    banner->setObjectName(QStringLiteral("imgBanner"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(banner, 0, 0, 6, 1);
    grid->addWidget(heading, 0, 1, 1, 2);
    const QStringList captions{QStringLiteral("Password:"), QStringLiteral("New Password:"),
                               QStringLiteral("Confirm Password:")};
    const QList<QLineEdit*> boxes{txtOldPassword_, txtNewPassword_, txtConfirmPassword_};
    // captions and boxes are matched by index and must stay in the same order. Row 0 holds the
    // heading, so box i lands in row i + 1 and the boxes fill rows 1 to 3.
    for (int i = 0; i < 3; ++i) {
        auto* caption = new QLabel(captions[i], this);
        caption->setObjectName(QStringLiteral("lblCaption_%1").arg(i));
        grid->addWidget(caption, i + 1, 1);
        grid->addWidget(boxes[i], i + 1, 2);
    }
    auto* keepRow = new QHBoxLayout;
    keepRow->addWidget(keep->box());
    keepRow->addWidget(keep->label());
    keepRow->addStretch();
    keepRow->addWidget(forgot);
    grid->addLayout(keepRow, 4, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK_);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 5, 1, 1, 2);

    connect(cmdOK_, &QPushButton::clicked, this, &FrmChangePassword::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void FrmChangePassword::cmdOK_Click() {
    using O = ChangePasswordFlow::Outcome;
    cmdOK_->setEnabled(false);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const O outcome =
        flow_.Change(txtOldPassword_->text(), txtNewPassword_->text(), txtConfirmPassword_->text());
    // Override cursors form a stack, so each set needs exactly one restore. The button comes back
    // before the outcome is looked at, because the window stays open unless the request was sent.
    QApplication::restoreOverrideCursor();
    cmdOK_->setEnabled(true);
    switch (outcome) {
        case O::EmptyOld:
            txtOldPassword_->setFocus();
            break;
        case O::EmptyNew:
            txtNewPassword_->setFocus();
            break;
        // The old password is kept, since only the two new entries disagree.
        case O::Mismatch:
            txtNewPassword_->clear();
            txtConfirmPassword_->clear();
            txtNewPassword_->setFocus();
            break;
        case O::WrongPassword:
            txtOldPassword_->clear();
            txtNewPassword_->clear();
            txtConfirmPassword_->clear();
            txtOldPassword_->setFocus();
            break;
        case O::Sent:
            accept();
            break;
    }
}

}  // namespace zentor
