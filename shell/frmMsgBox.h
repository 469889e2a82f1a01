#pragma once

// The program's own message box: an optional system icon, a message, one button per caption the
// caller chooses and an optional "Don't ask me again" box. `frmMsgBox` is the service the main
// window owns: it loads a fresh window for every call, so no layout survives from one call to the
// next, and keeps the answer of the last window (`g_lBtnClicked`, `g_bDontAsk`) after it closed.

#include "shell/rules/MsgBoxRules.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <cstdint>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;

namespace zentor {

// The window itself (object name "frmMsgBox"): `lblMsg`, the strip `PicBox` holding the control
// array `btnAction` (indexes from 0) and `chkDontAsk`.
class FrmMsgBoxWindow : public QDialog {
    Q_OBJECT
public:
    explicit FrmMsgBoxWindow(QWidget* owner);

    QLabel* message() const { return lblMsg_; }
    QWidget* strip() const { return PicBox_; }
    QCheckBox* dontAsk() const { return chkDontAsk_; }
    const std::vector<QPushButton*>& buttons() const { return btnAction_; }
    MsgBoxRules::IconKind icon() const { return icon_; }

    // Lays the window out for one call: caption, icon, message, buttons, check box and the
    // keyboard focus on the default button (1-based, already clamped).
    void Arrange(const QString& caption, std::int32_t msgIcon, const QString& prompt,
                 const QStringList& captions, bool showDontAsk, std::int32_t defaultBtn);

Q_SIGNALS:
    // A button was pressed: its 1-based number and whether the box was ticked at that moment.
    void buttonPressed(std::int32_t number, bool dontAsk);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* lblMsg_;
    QWidget* PicBox_;
    QCheckBox* chkDontAsk_;
    std::vector<QPushButton*> btnAction_;
    MsgBoxRules::IconKind icon_ = MsgBoxRules::IconKind::None;
};

class frmMsgBox {
public:
    // `owner`: the window the box is centred on and stays above (the main window); may be null.
    // `applicationTitle`: the caption when a call gives no title.
    frmMsgBox(QWidget* owner, QString applicationTitle);
    ~frmMsgBox();
    frmMsgBox(const frmMsgBox&) = delete;
    frmMsgBox& operator=(const frmMsgBox&) = delete;

    // Shows one button per caption, in order, and returns the 1-based number of the button pressed,
    // 0 when the window was closed another way. `MsgIcon`: 0 none, 1 warning, 2 information,
    // 3 error, 4 question. `BtnsAlignment` comes back as 1 (the row is always right-aligned);
    // `DefaultBtn` comes back clamped to 1 .. number of buttons. `DialogBoxType` 1 shows the window
    // without blocking and returns at once (normally 0; read `g_lBtnClicked` later); any other
    // value blocks until the window has closed. An empty caption list raises BasicError 9 and shows
    // nothing. A window still open from an earlier call is closed first.
    std::int32_t MsgCstm(const QString& Promt, const QString& Title, std::int32_t MsgIcon,
                         std::int32_t& BtnsAlignment, std::int32_t& DefaultBtn, bool ShowDontAsk,
                         std::int32_t DialogBoxType, const QStringList& btnText);

    // The same with the captions of a standard set (see MsgBoxRules::StandardCaptions).
    std::int32_t Msg(const QString& Promt, std::int32_t Buttons, const QString& Title, std::int32_t MsgIcon,
                     std::int32_t& BtnsAlignment, std::int32_t& DefaultBtn, bool ShowDontAsk,
                     std::int32_t DialogBoxType);

    // A notice with one "OK" button, right-aligned and default; `DialogBoxType` as for MsgCstm
    // (1: shown without blocking).
    std::int32_t MsgOk(const QString& Promt, const QString& Title, std::int32_t MsgIcon,
                       std::int32_t DialogBoxType = 0);

    // The 1-based number of the button pressed in the last window, 0 when it closed otherwise.
    std::int32_t g_lBtnClicked() const { return btnClicked_; }
    // Whether "Don't ask me again" was ticked when that button was pressed.
    bool g_bDontAsk() const { return dontAsk_; }

    // The window of the current call; null once it has closed.
    FrmMsgBoxWindow* window() const { return window_; }

private:
    void Unload();

    QPointer<QWidget> owner_;
    QString applicationTitle_;
    QPointer<FrmMsgBoxWindow> window_;
    std::int32_t btnClicked_ = 0;
    bool dontAsk_ = false;
};

}  // namespace zentor
