#pragma once

// The login window: user id, password, "Keep me signed in", Login and Cancel. Its Login button
// runs the login road; when "Keep me signed in" is set and nobody is logged in it presses the
// button by itself 10 ms after it loads.

#include "account/LoginRoad.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace zentor {

// What the window needs of the main window besides the road's services.
struct FrmLoginHooks {
    std::function<void(QString&)> loadFormPictures;  // MdlWhiteLable.LoadFormPictures
    std::function<bool()> isLoggedIn;                // IsLoggedIn
    std::function<void()> hideStudiesToolbarPane;    // FrmToolbarStudies.FDPane1 hidden
    std::function<void()> showForgotPassword;        // FrmForgotPassword, modal over the main window
};

class FrmLogin final : public QWidget, private LoginWindowFace {
    Q_OBJECT
public:
    // Builds and loads the window (it is not shown): the banner, the login memory and, when it
    // logs in by itself, the armed timer. The road's window services are this window.
    FrmLogin(LoginRoadServices services, FrmLoginHooks hooks, QWidget* owner = nullptr);

    LoginRoad& road() { return road_; }
    int LoginFailureCount() const { return road_.LoginFailureCount(); }
    // False once the window was closed (Cancel, Escape, its close box, a success or a third failure).
    bool IsOpen() const override { return !closed_; }
    // The one-shot automatic login: the timer's tick handler.
    void tmrTimer_Timer();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void load();
    void saveLoginMemory();
    void setLinkColours(bool forgotRed, bool rememberRed);

    // LoginWindowFace
    QString UserIdText() const override;
    QString PasswordText() const override;
    LoginMemory Memory() const override;
    void FocusBox(Box box, bool selectAll) override;
    void SetBusy(bool busy) override;
    void CloseWindow() override;

    MdlSettings& settings_;
    FrmLoginHooks hooks_;
    LoginRoad road_;
    bool closed_ = false;
    bool loading_ = false;

    QLabel* imgBanner_;
    QLabel* lblLOGIN_;
    QLabel* lblCaption0_;
    QLabel* lblCaption1_;
    QLineEdit* txtUserName_;
    QLineEdit* txtPassword_;
    QCheckBox* Check_Rpassword_;
    QLabel* Label_RemPassword_;
    QLabel* Label_FPassword_;
    QPushButton* cmdLogin_;
    QPushButton* cmdCancel_;
    QTimer* tmrTimer_;
};

}  // namespace zentor
