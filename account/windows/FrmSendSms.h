#pragma once

#include "account/SmsRequest.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace zentor {

// The Send SMS window: a message sent through the vendor's server to every user of one account
// type. Modeless; the chart window writes its signals into TxtMessage.
class FrmSendSms final : public QDialog {
    Q_OBJECT
public:
    FrmSendSms(SmsFlow flow, QWidget* owner);

    QPlainTextEdit* TxtMessage() const { return txtMessage_; }
    // Kept for the callers that set an account type; it does nothing.
    void AccountType(const QString&) {}

    void CmdSend_Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    SmsFlow flow_;
    QPlainTextEdit* txtMessage_;
    QLabel* labelTextLength_;
    QLineEdit* txtSenderId_;
    QComboBox* comboAccountType_;
    QPushButton* cmdSend_;
};

}  // namespace zentor
