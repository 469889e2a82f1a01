#pragma once

#include "account/PasswordRequests.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zentor {

// The "Keep me signed in" box and its label, shared by both password windows: every change is
// written to Users.ini at once, and a click on the label flips the box.
class KeepSignedInBox final : public QObject {
    Q_OBJECT
public:
    KeepSignedInBox(QString usersIniPath, QWidget* parent);
    QCheckBox* box() const { return box_; }
    QLabel* label() const { return label_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString usersIniPath_;
    QCheckBox* box_;
    QLabel* label_;
};

// The change-password window ("Change Password..."), modeless over the main window.
class FrmChangePassword final : public QDialog {
    Q_OBJECT
public:
    FrmChangePassword(AccountContext context, QString usersIniPath, QWidget* owner);

    void cmdOK_Click();

private:
    ChangePasswordFlow flow_;
    QLineEdit* txtOldPassword_;
    QLineEdit* txtNewPassword_;
    QLineEdit* txtConfirmPassword_;
    QPushButton* cmdOK_;
};

// A password box: masked, at most 12 characters, letters in upper case and "&" dropped as typed,
// the whole text selected on entering.
QLineEdit* MakePasswordBox(const QString& name, QWidget* parent);

}  // namespace zentor
