#pragma once

// The trading disclaimer shown before a broker account is connected: the vendor's disclaimer page
// in an embedded browser, an agreement box and Accept / Cancel. The page may keep no state in the
// browser (its session and local storage are cleared once it has loaded) and shows no context menu.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <functional>

class QCheckBox;
class QPushButton;
class QWebEngineView;

namespace zentor {

class Clock;
class EventPump;

// The window's size factors by the screen's width in pixels.
struct DisclaimerFactors {
    double width = 0;
    double height = 0;
};
DisclaimerFactors DisclaimerSizeFactors(int screenWidthPixels);

// The places of the controls, in twips, from the window's inner size and the buttons' sizes.
struct DisclaimerPlaces {
    int browserLeft = 0, browserTop = 0, browserWidth = 0, browserHeight = 0;
    int rowTop = 0;
    int checkLeft = 0, checkWidth = 0;
    int acceptLeft = 0, cancelLeft = 0;
};
DisclaimerPlaces DisclaimerLayout(int innerWidth, int innerHeight, int acceptWidth, int acceptHeight,
                                  int cancelWidth);

class frmDisclaimer : public QDialog {
    Q_OBJECT
public:
    struct Services {
        bool DisclaimerRequired = false;  // identity string 107 read as a flag
        QString serverBaseUrl;            // ServerBaseUrl, no trailing "/"
        QString brandCode;                // identity string 106
        const Clock& clock;
        EventPump& pump;
        // How long the page may take to load; afterwards the window goes on with what it shows.
        std::chrono::milliseconds pageTimeout{30000};
        // A message box with an exclamation icon: title, text.
        std::function<void(const QString& title, const QString& text)> showWarning;
    };

    // `accepted` is DisclaimerAccepted, kept by the caller.
    frmDisclaimer(Services services, bool& accepted, QWidget* parent = nullptr);
    ~frmDisclaimer() override;

    // Sets DisclaimerAccepted false, shows the window modally and returns DisclaimerAccepted.
    static bool ShowModal(Services services, bool& accepted, QWidget* parent);

    // Builds Pages and LastPage when DisclaimerRequired; false (nothing changed) otherwise.
    bool disclaimer();
    // The load: pages, agreement untouched, the last page's captions, the page shown, the layout.
    void Form_Load();
    // Navigates to the address in lower case (about:blank when empty), waits for the page and
    // clears its storage.
    void ShowPage(const QString& address);
    void Form_Resize();

    const QStringList& Pages() const { return Pages_; }
    std::int32_t CurrentPage() const { return CurrentPage_; }
    std::int32_t LastPage() const { return LastPage_; }
    QWebEngineView* Browser() const { return WebBrowser; }
    QCheckBox* AgreeBox() const { return chkAgree; }
    QPushButton* AcceptButton() const { return cmdAccept; }
    QPushButton* CancelButton() const { return cmdCancel; }

    void cmdAccept_Click();
    void cmdCancel_Click();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Services services_;
    bool& accepted_;
    QStringList Pages_;
    std::int32_t CurrentPage_ = 0;
    std::int32_t LastPage_ = 0;
    bool laying_ = false;

    QWebEngineView* WebBrowser;
    QCheckBox* chkAgree;
    QPushButton* cmdAccept;
    QPushButton* cmdCancel;
};

}  // namespace zentor
