#pragma once

// The program object on a fresh temporary data root, its clock a manual one at 09:00 on a Monday and
// its waits moving that clock: what the main-window tests build their MDIMain on.

#include "platform/Clock.h"
#include "program/Program.h"
#include "tests/support/ClockPump.h"
#include "tests/support/TempRoot.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <memory>

namespace zentor::test {

struct ProgramFixture {
    TempRoot root;
    std::shared_ptr<ManualClock> clock =
        std::make_shared<ManualClock>(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
    std::unique_ptr<Program> program;

    ProgramFixture() {
        ProgramOptions o;
        o.home = root.root().root();
        o.clock = clock;
        o.pump = std::make_shared<ClockPump>(clock);
        program = std::make_unique<Program>(o);
    }
};

}  // namespace zentor::test
