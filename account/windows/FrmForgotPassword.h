#pragma once

#include "account/PasswordRequests.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace zentor {

// The forgotten-password window ("Forgot Password..."): modal from the login window's link,
// modeless from the File menu.
class FrmForgotPassword final : public QDialog {
    Q_OBJECT
public:
    FrmForgotPassword(AccountContext context, QString usersIniPath, QWidget* owner);

    void cmdOK_Click();

private:
    ForgotPasswordFlow flow_;
    QLineEdit* txtMobileNo_;
    QPushButton* cmdOK_;
};

}  // namespace zentor
