/*
 * Asks for the registered mobile number and requests a password reset for it. The window reuses
 * KeepSignedInBox from the change-password window, so the setting is read and saved in the same
 * way in both. A click on Reset Password passes the number to ForgotPasswordFlow, and the window
 * closes only when the request was sent.
 */
#include "account/windows/FrmForgotPassword.h"

#include "account/windows/FrmChangePassword.h"

#include <QApplication>
#include <QCheckBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace zentor {

FrmForgotPassword::FrmForgotPassword(AccountContext context, QString usersIniPath, QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      flow_(std::move(context)) {
    setObjectName(QStringLiteral("FrmForgotPassword"));
    setWindowTitle(QStringLiteral("Forgot Password..."));
    // Closing also deletes the window, so it must be created with new.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* heading = new QLabel(QStringLiteral("Forgot Password"), this);
    heading->setObjectName(QStringLiteral("lblForgotPassword"));
    heading->setFont(QFont(QStringLiteral("Calibri"), 18, QFont::Bold));
    auto* caption = new QLabel(QStringLiteral("Registered Mobile Number:"), this);
    caption->setObjectName(QStringLiteral("lblCaption_0"));
    txtMobileNo_ = new QLineEdit(this);
    txtMobileNo_->setObjectName(QStringLiteral("txtMobileNo"));
    // Ten characters fit the number without its prefix. A pasted "09876543210" would be cut to
    // "0987654321" and lose its last digit, which is why the tip warns about the 0.
    txtMobileNo_->setMaxLength(10);
    txtMobileNo_->setToolTip(QStringLiteral("Do not prefix with '0'. e.g. 9876543210"));
    cmdOK_ = new QPushButton(QStringLiteral("&Reset Password"), this);
    cmdOK_->setObjectName(QStringLiteral("cmdOK"));
    cmdOK_->setDefault(true);
    auto* cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto* keep = new KeepSignedInBox(std::move(usersIniPath), this);
    auto* banner = new QLabel(this);
    banner->setObjectName(QStringLiteral("imgBanner"));

    auto* grid = new QGridLayout(this);
    // The banner spans the four rows used below; a further row needs a larger span.
    grid->addWidget(banner, 0, 0, 4, 1);
    grid->addWidget(heading, 0, 1, 1, 2);
    grid->addWidget(caption, 1, 1);
    grid->addWidget(txtMobileNo_, 1, 2);
    auto* keepRow = new QHBoxLayout;
    keepRow->addWidget(keep->box());
    keepRow->addWidget(keep->label());
    keepRow->addStretch();
    grid->addLayout(keepRow, 2, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK_);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 3, 1, 1, 2);

    connect(cmdOK_, &QPushButton::clicked, this, &FrmForgotPassword::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void FrmForgotPassword::cmdOK_Click() {
    using O = ForgotPasswordFlow::Outcome;
    cmdOK_->setEnabled(false);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const O outcome = flow_.Reset(txtMobileNo_->text());
    // Restored right after the call, one restore for one override, and the button is enabled again
    // because the window may stay open for another try.
    QApplication::restoreOverrideCursor();
    cmdOK_->setEnabled(true);
    if (outcome == O::Sent) {
        accept();
        return;
    }
    // Only a wrong number is erased. After any other failure the text stays for correction, and in
    // both cases the focus returns to the box.
    if (outcome == O::WrongMobile) txtMobileNo_->clear();
    txtMobileNo_->setFocus();
}

}  // namespace zentor
