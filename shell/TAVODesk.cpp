/*
 * Sets up the option-spread portfolios for the main window. The constructor gathers the program's
 * and the robot trading's components into one bundle, builds the engine on that bundle and then
 * registers a factory that makes the portfolio window on request. Engine and window reach the rest
 * of the program through callbacks, so the halt state, the trading times and the server address
 * are read at the moment of each call. The components are held by reference, so the program and
 * the main window must outlive this object.
 */
#include "shell/TAVODesk.h"

#include "account/DownloadQueue.h"
#include "account/LoginSession.h"
#include "program/Program.h"
#include "shell/AccountServices.h"
#include "shell/MDIMain.h"
#include "shell/MainMenu.h"
#include "shell/RobotTrading.h"
#include "shell/ShellWindows.h"
#include "shell/frmMsgBox.h"
#include "tavo/windows/FrmTAVOPortfolioManager.h"

#include <QMessageBox>

namespace zentor {

// The bundle is filled from `main.robotTrading()`, so the main window must already have its robot
// trading when this runs.
TAVODesk::TAVODesk(Program& program, MDIMain& main, std::function<QIcon(const QString& key)> menuPicture,
                   ShellWindows::PaneHook followPane)
    : program_(program),
      main_(main),
      menuPicture_(std::move(menuPicture)),
      services_{program.tavo(),
                program.tradeManager(),
                program.quotes(),
                program.robotSettings(),
                main.robotTrading().robotManager(),
                program.eventLog(),
                program.errorLogs(),
                program.clock(),
                main.robotTrading()},
      upload_(program.clock(), program.pump(), TlsTrust::fromFile(program.trustedCertificates())) {
    RobotTrading& trading = main.robotTrading();
    // The callbacks capture `trading` and `program` by reference; both must live as long as the
    // engine can call them.
    engine_ = std::make_unique<PortfolioEngine>(PortfolioEngineServices{
        services_, trading.services(), trading.orders(),
        [&trading](const QString& exchange) { return trading.robotManager().IsStopNewOrderTime(exchange); },
        [&trading](const QString& exchange) { return trading.robotManager().IsTradingTime(exchange); },
        [&program] { return program.shell().AppHalted; }});
    // Registered last because the factory dereferences `engine_`, which is null until the
    // statement above has run.
    registerWindow(std::move(followPane));
}

TAVODesk::~TAVODesk() = default;

// Null has two causes: no window of that name is found, or its widget is of another class and the
// cast fails.
FrmTAVOPortfolioManager* TAVODesk::window() const {
    ShellWindow* w = main_.windows().Find(FrmTAVOPortfolioManager::WindowName());
    return w ? qobject_cast<FrmTAVOPortfolioManager*>(w->widget()) : nullptr;
}

void TAVODesk::registerWindow(ShellWindows::PaneHook followPane) {
    main_.windows().RegisterFactory(
        FrmTAVOPortfolioManager::WindowName(), QStringLiteral("TAVO - Portfolio Manager"),
        [this]() -> QWidget* {
            // The values are matched to the struct's fields by position alone. Several
            // neighbouring callbacks have the same shape, so a swapped pair could still compile.
            FrmTAVOPortfolioManagerServices s{
                services_,
                *engine_,
                main_.account().downloads(),
                upload_,
                [this] { return program_.server().ServerBaseUrl; },
                [this] { return main_.account().productId().value(); },
                [this] { return program_.shell().AppHalted; },
                [this](const QString& prompt, const QString& title, int icon, const QStringList& buttons) {
                    std::int32_t alignment = 1;
                    std::int32_t defaultButton = 1;
                    return static_cast<int>(
                        main_.msgBox().MsgCstm(prompt, title, icon, alignment, defaultButton, false, 0, buttons));
                },
                [this](const QString& text, const QString& title) {
                    // True only for Yes; answering No or dismissing the question counts as a
                    // refusal.
                    return QMessageBox::question(&main_, title, text, QMessageBox::Yes | QMessageBox::No) ==
                           QMessageBox::Yes;
                },
                [this](const QString& text, const QString& title, int icon) {
                    // Icon 2 gives the information picture and every other number gives none. An
                    // empty title is replaced by the program's name.
                    QMessageBox box(icon == 2 ? QMessageBox::Information : QMessageBox::NoIcon,
                                    title.isEmpty() ? program_.shell().AppName : title, text, QMessageBox::Ok,
                                    &main_);
                    box.exec();
                },
                menuPicture_,
                [this](bool on) {
                    MainMenu::setCheckMark(main_.menu().action(QStringLiteral("mnuTAVOPortfolioManager")), on);
                },
                [this] { main_.activateWindow(); }};
            return new FrmTAVOPortfolioManager(std::move(s));
        },
        std::move(followPane));
}

}  // namespace zentor
