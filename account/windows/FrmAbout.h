#pragma once

// The about window: product name, version, copyright notice, the vendor's web site as a link, the
// terms text, System Info and OK.

#include <QDialog>
#include <functional>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace zentor {

struct FrmAboutTexts {
    QString appName;                         // AppName
    QString productName;                     // ProductName
    QString webSite;                         // identity string 103
    int major = 0, minor = 0, revision = 0;  // the program file's version
};

struct FrmAboutHooks {
    std::function<void(QString&)> loadFormPictures;          // MdlWhiteLable.LoadFormPictures
    std::function<void()> showSystemInformation;             // MdlSystemInfo.ShowSystemInformation
    std::function<void(const QString&)> shellOpenMaximized;  // MdlCommFunction.ShellOpenMaximized
};

class FrmAbout final : public QDialog {
    Q_OBJECT
public:
    // `robotTimingTrace`: the program-wide RobotTimingTrace, raised by System Info and lowered when
    // this window closes.
    FrmAbout(FrmAboutTexts texts, FrmAboutHooks hooks, bool& robotTimingTrace, QWidget* owner = nullptr);

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void load();

    FrmAboutTexts texts_;
    FrmAboutHooks hooks_;
    bool& robotTimingTrace_;

    QLabel* imbBanner_;
    QLabel* lblProductName_;
    QLabel* lblVersion_;
    QLabel* lblCompName_;
    QPlainTextEdit* txtLicDetails_;
    QLabel* lblWebsite_;
    QPushButton* CmdSystemInfo_;
    QPushButton* CmdOk_;
};

}  // namespace zentor
