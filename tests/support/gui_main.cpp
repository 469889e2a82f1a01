/*
 * Runs a test program's GoogleTest cases under a QApplication, offscreen unless the environment
 * names another platform. When a screen width is defined at build time, the offscreen platform is
 * forced and given a screen file named after the process id, which is removed after the tests.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>

int main(int argc, char** argv) {
    QByteArray platform = qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM");
#ifdef ZENTOR_TEST_SCREEN_WIDTH
    // A program about the windows' sizes opens them on a desktop of the size it names.
    const QString screenFile = QDir::temp().filePath(
        QStringLiteral("zentor-test-screen-%1.json").arg(QCoreApplication::applicationPid()));
    {
        // This scope closes the file, so its content is written out before QApplication reads it.
        QFile config(screenFile);
        if (config.open(QIODevice::WriteOnly))
            config.write(QStringLiteral(R"({"screens": [{"name": "Desktop", "x": 0, "y": 0, "width": %1, )"
                                        R"("height": %2, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                             .arg(ZENTOR_TEST_SCREEN_WIDTH)
                             .arg(ZENTOR_TEST_SCREEN_HEIGHT)
                             .toUtf8());
    }
    platform = "offscreen:configfile=" + QFile::encodeName(screenFile);
#endif
    // Must come before the QApplication, which picks its platform while it is constructed.
    qputenv("QT_QPA_PLATFORM", platform);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
#ifdef ZENTOR_TEST_SCREEN_WIDTH
    QFile::remove(screenFile);
#endif
    return result;
}
