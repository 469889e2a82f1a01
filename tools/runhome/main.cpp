// zentor_runhome --home DIR --server URL --product ID --user USER --password PASSWORD [--feed-port N]
//                [--market-hours HH:MM:SS-HH:MM:SS]
// zentor_runhome --session-at HH:MM:SS
//
// Points a data root at a vendor server for a demo run: every candidate address of the server
// discovery becomes URL, the installation's product id is set, and the login memory holds the
// user with "Keep me signed in" ticked, so the workstation logs in by itself when it starts.
// With --market-hours the exchanges open and close at those times ("MktTimes.ini"), the robot trades
// from the open, takes no new position from ten minutes before the close and squares off five
// minutes before it ("Robotic.ini"), and charts start as one-minute candles over three days.
// The master database gets the vendor's scrip lists ("CNX NIFTY 50", "STOCK RECOMMENDATION").
// With --session-at it only prints the market hours of a demo run started at that time of day
// (DemoRoot::SessionAround) as HH:MM:SS-HH:MM:SS, the form of --market-hours and of the simulator's
// --session, and touches nothing.

#include "base/ClsErrorLogs.h"
#include "platform/Clock.h"
#include "platform/DataRoot.h"
#include "platform/IniFile.h"
#include "settings_store/SettingsStore.h"
#include "tools/runhome/DemoRoot.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>
#include <QTime>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Prepares a data root for a demo run."));
    parser.addHelpOption();
    const QCommandLineOption home(QStringLiteral("home"), QStringLiteral("The data root."),
                                  QStringLiteral("DIR"));
    const QCommandLineOption server(QStringLiteral("server"), QStringLiteral("The vendor's base address."),
                                    QStringLiteral("URL"));
    const QCommandLineOption product(QStringLiteral("product"), QStringLiteral("The product id."),
                                     QStringLiteral("ID"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("The user id."),
                                  QStringLiteral("USER"));
    const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("The password."),
                                      QStringLiteral("PASSWORD"));
    const QCommandLineOption feedPort(QStringLiteral("feed-port"),
                                      QStringLiteral("The broadcast feed's port on the loopback address."),
                                      QStringLiteral("port"));
    const QCommandLineOption marketHours(QStringLiteral("market-hours"),
                                         QStringLiteral("The session of every exchange, open-close."),
                                         QStringLiteral("HH:MM:SS-HH:MM:SS"));
    const QCommandLineOption sessionAt(QStringLiteral("session-at"),
                                       QStringLiteral("Print the session of a demo run started at that time of "
                                                      "day, and do nothing else."),
                                       QStringLiteral("HH:MM:SS"));
    parser.addOptions({home, server, product, user, password, feedPort, marketHours, sessionAt});
    parser.process(app);
    if (parser.isSet(sessionAt)) {
        const QTime now = QTime::fromString(parser.value(sessionAt), QStringLiteral("HH:mm:ss"));
        if (!now.isValid()) {
            QTextStream(stderr) << "zentor_runhome: --session-at needs HH:MM:SS" << Qt::endl;
            return 2;
        }
        const zentor::DemoRoot::Session session = zentor::DemoRoot::SessionAround(now);
        QTextStream(stdout) << session.open.toString(QStringLiteral("HH:mm:ss")) << '-'
                            << session.close.toString(QStringLiteral("HH:mm:ss")) << Qt::endl;
        return 0;
    }
    for (const QCommandLineOption* o : {&home, &server, &product, &user, &password}) {
        if (!parser.isSet(*o)) {
            QTextStream(stderr) << "zentor_runhome: --" << o->names().first() << " is missing" << Qt::endl;
            return 2;
        }
    }

    QDir().mkpath(parser.value(home) + QStringLiteral("/settings"));
    zentor::DataRoot root(parser.value(home));
    zentor::IniFile others(root.path(QStringLiteral("\\settings\\Others.ini")));
    bool ok = true;
    for (int i = 1; i <= 5; ++i)
        ok = others.write(QStringLiteral("SERVER"), QStringLiteral("Candidate%1").arg(i),
                          parser.value(server)) &&
             ok;
    ok = others.write(QStringLiteral("IDENTITY"), QStringLiteral("ProductId"), parser.value(product)) && ok;
    if (parser.isSet(feedPort)) {
        // Both broadcast hosts are the loopback address, so a host switch stays on this machine.
        ok =
            others.write(QStringLiteral("BROADCAST"), QStringLiteral("Host1"), QStringLiteral("127.0.0.1")) &&
            ok;
        ok =
            others.write(QStringLiteral("BROADCAST"), QStringLiteral("Host2"), QStringLiteral("localhost")) &&
            ok;
        ok = others.write(QStringLiteral("BROADCAST"), QStringLiteral("Port"), parser.value(feedPort)) && ok;
    }

    if (parser.isSet(marketHours)) {
        const QStringList parts = parser.value(marketHours).split(u'-');
        const QTime open =
            parts.size() == 2 ? QTime::fromString(parts[0], QStringLiteral("HH:mm:ss")) : QTime();
        const QTime close =
            parts.size() == 2 ? QTime::fromString(parts[1], QStringLiteral("HH:mm:ss")) : QTime();
        if (!open.isValid() || !close.isValid() || open.secsTo(close) < 20 * 60) {
            QTextStream(stderr)
                << "zentor_runhome: --market-hours needs HH:MM:SS-HH:MM:SS, 20 minutes or more" << Qt::endl;
            return 2;
        }
        ok = zentor::DemoRoot::WriteMarketHours(root, open, close) && ok;
    }

    // The master database comes with the vendor's scrip lists, which the stock filter scans.
    ok = zentor::DemoRoot::WriteVendorLists(root) && ok;

    zentor::SystemClock clock;
    zentor::ClsErrorLogs logs(root.root());
    zentor::SettingsStore settings(root, clock, logs);
    settings.SaveLoginSettings({1, parser.value(user), parser.value(password)});
    if (!ok) {
        QTextStream(stderr) << "zentor_runhome: the settings could not be written" << Qt::endl;
        return 1;
    }
    return 0;
}
