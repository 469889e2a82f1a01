// ZentorWebView: the embedded-browser host that the workstation starts for a broker's web login.
// It serves the data root it is started for ("--home DIR", else ZENTOR_HOME, else the per-user
// default): its command server is named after that root and its browser profile lives in the
// root's "userdata" folder. A second copy for the same root ends at once and leaves the running
// one in charge.

#include "base/ApiDmCrashLanding.h"
#include "platform/DataRoot.h"
#include "platform/WebEngineSandbox.h"
#include "webview/WebViewLink.h"
#include "webview/frmBrowser.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>

using namespace zentor;
using namespace zentor::webview;

int main(int argc, char** argv) {
    // A root run cannot start the web engine sandboxed; started by hand as root, the host turns the
    // sandbox off as the workstation does for it.
    WebEngineSandbox::PrepareForRootRun();
    // Qt WebEngine shares its graphics context with the widgets; it must be said before the application.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(kHostProgramName));
    QApplication::setApplicationVersion(QStringLiteral("2.00"));
    QApplication::setQuitOnLastWindowClosed(false);

    // A fault that escapes every handler ends the host at once, without a message.
    ApiDmCrashLanding crashLanding(QString(), nullptr);
    crashLanding.InstallCrashHandler(false);

    const QString root = DataRoot::resolve(QApplication::arguments(), qEnvironmentVariable("ZENTOR_HOME"));

    frmBrowser window(root, [](const QString& caption, const QString& text) {
        QMessageBox box(QMessageBox::NoIcon,
                        caption.isEmpty() ? QString::fromLatin1(kApplicationTitle) : caption, text,
                        QMessageBox::Ok);
        box.exec();
    });
    LinkServer server([&window](const QString& command) { window.Form_LinkExecute(command); },
                      [&window](const QString& item) { return window.LinkItemText(item); });
    switch (server.listen(HostServerName(root))) {
        case LinkServer::ListenResult::AlreadyServed:
            return 0;
        case LinkServer::ListenResult::Failed:
            std::fprintf(stderr, "ZentorWebView: cannot open its command server for %s\n", qPrintable(root));
            return 1;
        case LinkServer::ListenResult::Listening:
            break;
    }

    QObject::connect(&window, &frmBrowser::closed, &app, &QApplication::quit);
    window.Form_Load();
    window.show();
    return app.exec();
}
