// single_instance_probe SERVERNAME: runs the program's single-instance start. A second copy prints
// "SECOND" and ends with 0; the first prints "FIRST", then "COMMAND <line>" for the first command
// it receives and ends with 0 (with 3 when none arrives within 30 seconds).

#include "base/SingleInstance.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) return 2;
    zentor::SingleInstance instance(QString::fromLocal8Bit(argv[1]));
    if (instance.start() == zentor::SingleInstance::Role::Second) {
        std::printf("SECOND\n");
        return 0;
    }
    std::printf(instance.isListening() ? "FIRST\n" : "FIRST UNHEARD\n");
    std::fflush(stdout);
    QObject::connect(&instance, &zentor::SingleInstance::commandReceived, &app, [](const QString& command) {
        std::printf("COMMAND %s\n", command.toUtf8().constData());
        QCoreApplication::exit(0);
    });
    QTimer::singleShot(30000, &app, [] { QCoreApplication::exit(3); });
    return QCoreApplication::exec();
}
