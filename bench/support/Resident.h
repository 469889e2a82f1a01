#pragma once

// The resident set of the benchmark process, for the memory figures.

#include <QByteArray>
#include <QFile>
#include <QList>

namespace zentor::bench {

// The resident set of the process in KiB (VmRSS of /proc/self/status); 0 when it cannot be read.
inline double residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').front().toDouble();
    }
    return 0;
}

}  // namespace zentor::bench
