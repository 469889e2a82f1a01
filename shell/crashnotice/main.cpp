// ZentorCrashNotice TITLE TEXT: shows the crash message of ZentorPlatform in a modal message box with
// the critical-error icon and an OK button, and ends when it is closed. Without a screen to show it
// on (the offscreen platform of test and server runs) it ends at once.

#include <QApplication>
#include <QMessageBox>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) return 0;
    const QString title = arguments.value(1);
    const QString text = arguments.value(2);
    QMessageBox::critical(nullptr, title, text, QMessageBox::Ok);
    return 0;
}
