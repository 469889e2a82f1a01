#include "shell/MDIMain.h"

#include "components/controls/popup/ClassPopup.h"
#include "components/controls/popup/PopupHost.h"
#include "components/services/thread/Thread.h"
#include "platform/DateTime.h"
#include "platform/RegistryStore.h"
#include "settings_store/SettingsStore.h"
#include "shell/FrmMessageEvents.h"
#include "shell/MdlStatusbar.h"
#include "shell/MouseWheelHook.h"
#include "shell/WindowHelpers.h"
#include "shell/base/ClsRegistry.h"
#include "shell/base/Main.h"
#include "shell/base/MdlCommFunction.h"
#include "shell/base/StatusbarRules.h"
#include "shell/frmMsgBox.h"
#include "shell/program/Program.h"

#include <QCloseEvent>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

namespace zentor {

MDIMain::MDIMain(Program& program, QWidget* parent)
    : QMainWindow(parent), program_(program), mdiArea_(new QMdiArea(this)) {
    setObjectName(QStringLiteral("MDIMain"));
    mdiArea_->setObjectName(QStringLiteral("MDIClient"));
    setCentralWidget(mdiArea_);

    // The image array `imgIcon` keeps the product icon at 16, 32 and 48 pixels for the windows and
    // the tray that take their pictures from the main window.
    for (int i = 0; i < 3; ++i) {
        auto* image = new QLabel(this);
        image->setObjectName(QStringLiteral("imgIcon"));
        image->setProperty("index", i);
        image->hide();
    }

    // The three main timers stay stopped until the login starts the clock timer; their work
    // belongs to the clock, the status and the robot cycles.
    clockTimer_ = new QTimer(this);
    clockTimer_->setObjectName(QStringLiteral("ClockTimer"));
    clockTimer_->setInterval(1000);
    appStatusTimer_ = new QTimer(this);
    appStatusTimer_->setObjectName(QStringLiteral("Timer_AppStatus"));
    appStatusTimer_->setInterval(1000);
    roboTradeTimer_ = new QTimer(this);
    roboTradeTimer_->setObjectName(QStringLiteral("Timer_RoboTrade"));
    roboTradeTimer_->setInterval(500);

    // Initialisation: the caption is the program name and the version.
    ShellState& shell = program_.shell();
    shell.AppCaption = program_.appCaption();
    shell.RunningInIDE = false;
    setWindowTitle(shell.AppCaption);

    Form_Load();
    resize(1280, 800);
}

MDIMain::~MDIMain() {
    // The event log window goes with the main window; notices after that stay in the program.
    program_.attachEventLog(nullptr);
}

void MDIMain::Form_Load() {
    ShellState& shell = program_.shell();
    const IdentityStrings& ids = program_.identity();

    QString name = objectName();
    MdlWhiteLable::LoadFormPictures(name);

    shell.SupportPhone = ids.GetResString(105);
    shell.SupportWebSite = ids.GetResString(103);
    shell.ProductName = ids.GetResString(102);
    shell.AppName = ids.GetResString(101);
    shell.BrandCode = ids.GetResString(106);
    shell.DefaultWorkspaceName = ids.GetResString(101);
    shell.DisclaimerEnabled = ids.GetResString(107).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;

    // The event log: docked at the bottom and shown before any login; it takes over the notices
    // logged so far.
    wheelHook_ = std::make_unique<MouseWheelHook>();
    messageEvents_ = new FrmMessageEvents(program_.clock(), program_.clock(), program_.root());
    messageEvents_->setWheelHook(wheelHook_.get());
    auto* eventsDock = new QDockWidget(QStringLiteral("Message Events"), this);
    eventsDock->setObjectName(QStringLiteral("FrmMessageEvents"));
    eventsDock->setWidget(messageEvents_);
    addDockWidget(Qt::BottomDockWidgetArea, eventsDock);
    eventsDock->show();
    program_.attachEventLog(messageEvents_);

    pThread_ = new Thread(this, std::shared_ptr<Clock>(program_.clockShared()));
    pThread_->setObjectName(QStringLiteral("pThread"));
    shell.ReceiverThreaded = true;

    statusBar_ = new StatusBar(this);
    setStatusBar(statusBar_);
    MdlStatusbar::Sources sources;
    sources.appHalted = [this] { return program_.shell().AppHalted; };
    sources.commandLineIsOne = statusbar::IsCommandLineOne(program_.commandLine());
    statusbar_ = std::make_unique<MdlStatusbar>(*statusBar_, std::move(sources));
    statusbar_->CreateStatusPanels();
    statusbar_->LoadPanelPictures();

    msgBox_ = std::make_unique<frmMsgBox>(this, shell.AppName);

    try {
        program_.settings().LoadMarketTimes();
    } catch (...) {
        // A start-up step that fails is skipped; the next one runs.
    }
    try {
        program_.settings().LoadTaxTable();
    } catch (...) {
    }
    shell.QtyInLots = 1;
}

void MDIMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

void MDIMain::Form_Resize() {
    if (statusbar_) statusbar_->LayoutPanelWidths(width() * statusbar::kTwipsPerPixel);
    ShellState& shell = program_.shell();
    if (shell.IsLoggedIn) shell.ReLayoutTime = dt::secondsOfDay(program_.clock().nowOle()) + 1;
}

void MDIMain::closeEvent(QCloseEvent* event) {
    // Closing always goes through the question; the window stays unless the trader confirms.
    event->ignore();
    if (closing_) return;
    Form_Unload(0);  // on confirmation applicationEnded ends the process
}

bool MDIMain::Form_Unload(int requestCode) {
    ShellState& shell = program_.shell();
    std::int32_t alignment = 1;
    std::int32_t defaultButton = 1;
    std::int32_t answer = 0;
    if (requestCode == 5) {
        answer = msgBox_->MsgCstm(
            QStringLiteral("Are you sure to Logout?"), QStringLiteral("Logout!"), 4, alignment, defaultButton,
            false, 0, {QStringLiteral("Logout"), QStringLiteral("Cancel"), QStringLiteral("Exit")});
    } else {
        answer =
            msgBox_->MsgCstm(QStringLiteral("Are you sure to Quit?"), QStringLiteral("Quit!"), 4, alignment,
                             defaultButton, false, 0, {QStringLiteral("Quit"), QStringLiteral("Cancel")});
    }
    if (answer != 1) {
        shell.AppHalted = false;
        return false;
    }
    shell.AppHalted = true;
    closing_ = true;
    hide();
    Close_Application();
    Q_EMIT applicationEnded();
    return true;
}

void MDIMain::waitUntil(const std::function<bool()>& done, int limitMs) {
    const auto deadline = program_.clock().monotonic() + std::chrono::milliseconds(limitMs);
    while (!done() && program_.clock().monotonic() <= deadline) program_.pump().pump(10);
}

void MDIMain::Close_Application() {
    ShellState& shell = program_.shell();
    const auto step = [](const std::function<void()>& f) {
        try {
            f();
        } catch (...) {
            // Every shutdown step runs; one that fails is skipped.
        }
    };

    step([&] {
        program_.eventLog().LogEvent(QStringLiteral("The application was requested to shut down."), 0);
    });
    step([&] {
        // The default workspace is stored again from scratch.
        ClsRegistry registry(program_.registry());
        registry.DeleteKey(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\") + shell.ProductName +
                                                   QStringLiteral("\\Workspace Layouts\\") +
                                                   shell.DefaultWorkspaceName);
    });
    step([&] {
        clockTimer_->stop();
        appStatusTimer_->stop();
        roboTradeTimer_->stop();
    });
    step([&] {
        waitUntil([this] { return !pThread_ || !pThread_->IsThreadRunning(); }, 5000);
        if (pThread_ && pThread_->IsThreadRunning()) {
            MdlCommFunction::WaitMs(10, program_.clock(), program_.pump());
            pThread_->TerminateWin32Thread(0);
        }
    });
    step([&] { MdlCommFunction::WaitMs(100, program_.clock(), program_.pump()); });
    step([&] {
        popupMessages_.reset();
        popupHost_.reset();
    });
    step([&] {
        // Every other window of the program closes; the main window itself stays until the end.
        for (QMdiSubWindow* w : mdiArea_->subWindowList()) {
            w->close();
            MdlCommFunction::WaitMs(10, program_.clock(), program_.pump());
        }
        // The event log saves the run's notices as it unloads.
        if (messageEvents_) messageEvents_->Unload();
    });
    step([&] {
        // The chart control's temporary drawing files.
        const QStringList names =
            Main::ListFiles(program_.root().path(QStringLiteral("Template")) + QStringLiteral("/*.zvc"));
        for (const QString& n : names) {
            if (n.isEmpty()) continue;
            QFile::remove(program_.root().path(QStringLiteral("Template/") + n));
            MdlCommFunction::WaitMs(10, program_.clock(), program_.pump());
        }
    });
}

ClassPopup& MDIMain::PopupMessages() {
    if (!popupHost_) popupHost_ = std::make_unique<PopupHost>(program_.clock());
    if (!popupMessages_) popupMessages_ = std::make_unique<ClassPopup>(*popupHost_);
    return *popupMessages_;
}

void MDIMain::Form_LinkExecute(const QString& command) {
    program_.eventLog().LogEvent(QStringLiteral("Application link successfully"), 0);
    const qsizetype hash = command.indexOf(u'#');
    if (hash < 0) return;  // a text without "#" names no verb
    const QString verb = command.left(hash).toUpper();
    if (verb == QLatin1String("SHOW_ZENTOR_PLATFORM")) {
        showMaximized();
        raise();
        activateWindow();
    }
}

}  // namespace zentor
