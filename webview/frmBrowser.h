#pragma once

// The web-view host's only window: the embedded browser in its view panel, an address bar that
// shows only in workstation mode, and the address timer that keeps the address box equal to the
// page the browser is on. The workstation drives it through the execute commands of WebViewLink.h
// and reads the address box back as the item "txtAddress".

#include "webview/BrowserLayout.h"
#include "webview/WebViewBinding.h"

#include <QString>
#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace zentor::webview {

class frmBrowser : public QWidget {
    Q_OBJECT
public:
    // The default start page: the design text of the address box.
    static QString DefaultStartAddress() { return QStringLiteral("https://www.nseindia.com/"); }

    // `programFolder`: the data root, whose "userdata" folder keeps the browser's profile.
    // `showMessage`: the binding's message boxes (tests catch them).
    explicit frmBrowser(const QString& programFolder, BrowserBinding::ShowMessage showMessage = {},
                        QWidget* parent = nullptr);
    ~frmBrowser() override;

    // The start: topmost, the addresses taken from the address box, one layout pass and the
    // browser's creation started. The caller shows the window afterwards.
    void Form_Load();
    // The layout pass.
    void Form_Resize();
    // One execute command, "VERB#ARG".
    void Form_LinkExecute(const QString& command);
    // The text of an item a client requests: "txtAddress" is the address box, others are empty.
    QString LinkItemText(const QString& item) const;
    // One tick of the address timer.
    void Timer_Webview_Timer();
    void cmdNavigate_Click();

    const QString& StartAddress() const { return StartAddress_; }
    const QString& RequestedAddress() const { return RequestedAddress_; }
    bool WorkstationMode() const { return WorkstationMode_; }
    bool WebViewStarted() const { return WebViewStarted_; }
    bool WebViewReady() const { return binding_.WebViewReady; }
    const BrowserBinding& binding() const { return binding_; }
    QLineEdit* AddressBox() const { return txtAddress; }

Q_SIGNALS:
    // The window has closed and released the browser; the program ends with it.
    void closed();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateWebView();
    void Form_Activate();
    void applyLayout(const BrowserLayout& layout);
    QPoint screenOffset() const;

    QString StartAddress_;
    QString RequestedAddress_;
    bool WorkstationMode_ = false;
    bool WebViewStarted_ = false;
    bool laying_ = false;
    bool released_ = false;

    QWidget* PicBox;
    QLabel* lblAddress;
    QLineEdit* txtAddress;
    QPushButton* cmdNavigate;
    QFrame* PicWv;
    QTimer* Timer_Webview;
    BrowserBinding binding_;
};

}  // namespace zentor::webview
