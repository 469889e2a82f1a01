#pragma once

// The option-spread portfolios as the main window runs them: the portfolio engine over the trade
// manager and the order pipeline, the upload's transport, and the factory of the portfolio window
// ("FrmTAVOPortfolioManager"), whose 500 ms timer drives the engine. The View menu's "&TAVO -
// Portfolio Manager" follows the window's pane.

#include "shell/ShellWindows.h"
#include "tavo/PortfolioEngine.h"
#include "tavo/TAVOServices.h"
#include "tavo/TAVOUploadPost.h"

#include <QIcon>
#include <functional>
#include <memory>

namespace zentor {

class FrmTAVOPortfolioManager;
class MDIMain;
class Program;

class TAVODesk {
public:
    // `followPane` connects the window's own pane handlers to its pane.
    TAVODesk(Program& program, MDIMain& main, std::function<QIcon(const QString& key)> menuPicture,
             ShellWindows::PaneHook followPane);
    ~TAVODesk();
    TAVODesk(const TAVODesk&) = delete;
    TAVODesk& operator=(const TAVODesk&) = delete;

    const TAVOServices& services() const { return services_; }
    PortfolioEngine& engine() { return *engine_; }
    TAVOUploadPost& upload() { return upload_; }
    // The portfolio window while it is loaded; null otherwise.
    FrmTAVOPortfolioManager* window() const;

private:
    void registerWindow(ShellWindows::PaneHook followPane);

    Program& program_;
    MDIMain& main_;
    std::function<QIcon(const QString&)> menuPicture_;
    TAVOServices services_;
    std::unique_ptr<PortfolioEngine> engine_;
    TAVOUploadPost upload_;
};

}  // namespace zentor
