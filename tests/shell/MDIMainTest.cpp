#include "shell/MDIMain.h"
#include "shell/program/Program.h"
#include "tests/support/TempRoot.h"

#include <QLabel>
#include <QMdiArea>
#include <gtest/gtest.h>

using namespace zentor;

TEST(MDIMain, CaptionIconAndDocumentArea) {
    test::TempRoot root;
    ProgramOptions options;
    options.home = root.root().root();
    options.clock = std::make_shared<ManualClock>();
    options.pump = std::make_shared<NullEventPump>();
    Program program(options);
    MDIMain main(program);

    EXPECT_EQ(main.objectName(), QStringLiteral("MDIMain"));
    EXPECT_EQ(main.windowTitle(), QStringLiteral("Zentor Platform 4.0.0"));
    EXPECT_NE(main.findChild<QMdiArea*>("MDIClient"), nullptr);
    EXPECT_FALSE(main.windowIcon().isNull());
    EXPECT_EQ(main.findChildren<QLabel*>("imgIcon").size(), 3);
}
