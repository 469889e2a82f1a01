/*
 * Collects a message, a sender id and an account type and passes them to flow_, which decides
 * whether they can be sent. The constructor lays out the controls and connects them; a click on
 * Send leads to CmdSend_Click, which blocks the button during the call and uses the outcome to put
 * the focus on the field that needs attention. Showing the window moves it to a corner of its
 * screen.
 */
#include "account/windows/FrmSendSms.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

namespace zentor {

FrmSendSms::FrmSendSms(SmsFlow flow, QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      flow_(std::move(flow)) {
    setObjectName(QStringLiteral("FrmSMS"));
    setWindowTitle(QStringLiteral("Send SMS"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setModal(false);

    txtMessage_ = new QPlainTextEdit(this);
    txtMessage_->setObjectName(QStringLiteral("TxtMessage"));
    txtMessage_->setFont(QFont(QStringLiteral("Calibri"), 12));
    txtMessage_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    labelTextLength_ = new QLabel(QStringLiteral("0"), this);
    labelTextLength_->setObjectName(QStringLiteral("Label_TextLength"));
    labelTextLength_->setStyleSheet(QStringLiteral("color: darkblue;"));
    txtSenderId_ = new QLineEdit(this);
    txtSenderId_->setObjectName(QStringLiteral("TxtSenderID"));
    comboAccountType_ = new QComboBox(this);
    comboAccountType_->setObjectName(QStringLiteral("Combo_AccountType"));
    comboAccountType_->setEditable(false);
    comboAccountType_->addItems(SmsAccountTypes());
    // Starts with nothing chosen, so currentText() is empty until the user picks an account type.
    comboAccountType_->setCurrentIndex(-1);
    cmdSend_ = new QPushButton(QStringLiteral("&Send "), this);
    cmdSend_->setObjectName(QStringLiteral("CmdSend"));
    auto* cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("CmdCancel"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Message:"), this), 0, 0);
    grid->addWidget(labelTextLength_, 0, 1, Qt::AlignRight);
    grid->addWidget(txtMessage_, 1, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Sender ID:"), this), 2, 0);
    grid->addWidget(txtSenderId_, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Account:"), this), 3, 0);
    grid->addWidget(comboAccountType_, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSend_);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 4, 0, 1, 2);

    // The count is in UTF-16 units and includes line breaks: "Hi", a new line and "you" show 6,
    // and most emoji count as 2.
    connect(txtMessage_, &QPlainTextEdit::textChanged, this,
            [this] { labelTextLength_->setText(QString::number(txtMessage_->toPlainText().size())); });
    connect(cmdSend_, &QPushButton::clicked, this, &FrmSendSms::CmdSend_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::close);
}

void FrmSendSms::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The bottom-right corner of the screen, 30 pixels above its bottom edge.
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->geometry();
        // QRect::right() and bottom() name the last pixel inside, hence the + 1. On a 1920 x 1080
        // screen at the origin, a 400 x 300 window goes to 1520, 750.
        move(area.right() + 1 - frameGeometry().width(), area.bottom() + 1 - frameGeometry().height() - 30);
    }
}

void FrmSendSms::CmdSend_Click() {
    using O = SmsFlow::Outcome;
    // A second click cannot start another send while this one runs. The override cursor covers the
    // whole application and is kept on a stack, so it needs its matching restore.
    cmdSend_->setEnabled(false);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const O outcome =
        flow_.Send(txtMessage_->toPlainText(), txtSenderId_->text(), comboAccountType_->currentText());
    QApplication::restoreOverrideCursor();
    cmdSend_->setEnabled(true);
    // A refused message puts the cursor where the correction is needed. After a successful send
    // this method leaves the window open with its text in place.
    switch (outcome) {
        case O::EmptyMessage:
        case O::TooLong:
            txtMessage_->setFocus();
            break;
        case O::EmptySender:
            txtSenderId_->setFocus();
            break;
        case O::NoAccount:
            comboAccountType_->setFocus();
            break;
        case O::Sent:
            break;
    }
}

}  // namespace zentor
