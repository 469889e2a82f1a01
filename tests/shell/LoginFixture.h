#pragma once

// The workstation against the local simulator for the main-window tests that log in: a fresh data
// root whose settings point every server candidate and the broadcast feed at the simulator, the
// program object on a manual clock whose waits also let real time pass, the custom message boxes
// answered with their first button, and a bounded wait for a condition.

#include "platform/IniFile.h"
#include "program/Program.h"
#include "settings_store/SettingsStore.h"
#include "tests/support/ClockPump.h"
#include "tests/support/MarketSim.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>

namespace zentor::test {

struct LoginFixture {
    TempRoot root;
    MarketSim sim;
    std::shared_ptr<ManualClock> clock =
        std::make_shared<ManualClock>(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
    std::unique_ptr<Program> program;
    QStringList boxes;  // the texts of the message boxes answered

    // With `overTls` the program reaches the simulator's HTTPS port, trusting its certificate.
    void start(const LoginMemory& memory, QStringList extraArgs = {}, bool overTls = false) {
        extraArgs << QStringLiteral("--clock") << QStringLiteral("2026-12-14 09:00:00");
        ASSERT_TRUE(overTls ? sim.startWithTls(extraArgs) : sim.start(extraArgs)) << sim.errorText().toStdString();
        // Every candidate base address is the simulator: nothing else is ever asked.
        IniFile others(root.path("settings/Others.ini"));
        for (int i = 1; i <= 5; ++i)
            others.write(QStringLiteral("SERVER"), QStringLiteral("Candidate%1").arg(i),
                         overTls ? sim.httpsBase() : sim.httpBase());
        others.write(QStringLiteral("IDENTITY"), QStringLiteral("ProductId"),
                     QStringLiteral("10000-20000-30000-40000-50"));
        others.write(QStringLiteral("BROADCAST"), QStringLiteral("Host1"), QStringLiteral("127.0.0.1"));
        others.write(QStringLiteral("BROADCAST"), QStringLiteral("Host2"), QStringLiteral("localhost"));
        others.write(QStringLiteral("BROADCAST"), QStringLiteral("Port"), QString::number(sim.feedPort()));
        ProgramOptions o;
        o.home = root.root().root();
        o.clock = clock;
        // The waits pump in 5 ms steps, so real time keeps pace with the clock and the answers
        // arrive well within the requests' time-outs even on a loaded machine.
        o.pump = std::make_shared<ClockPump>(clock, 5);
        if (overTls) o.trustedCertificates = sim.certificateFile();
        program = std::make_unique<Program>(o);
        program->settings().SaveLoginSettings(memory);
    }

    // Presses the first button of any custom message box that shows, keeping its text.
    void answerBoxes(QObject* context) {
        auto* timer = new QTimer(context);
        QObject::connect(timer, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->objectName() != QLatin1String("frmMsgBox") || !w->isVisible()) continue;
                QStringList texts;
                for (QLabel* l : w->findChildren<QLabel*>())
                    if (!l->text().isEmpty()) texts << l->text();
                boxes << texts.join(u' ');
                const auto buttons = w->findChildren<QPushButton*>("btnAction");
                if (!buttons.isEmpty()) buttons.first()->click();
            }
        });
        timer->start(20);
    }

    bool waitFor(const std::function<bool()>& done) {
        for (int i = 0; i < 4000 && !done(); ++i) program->pump().pump(5);
        return done();
    }
};

}  // namespace zentor::test
