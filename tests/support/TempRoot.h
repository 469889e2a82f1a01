#pragma once

#include "platform/DataRoot.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace zentor::test {

// A fresh data root in a temporary folder, with the standard folders made, removed afterwards.
class TempRoot {
public:
    TempRoot();
    const DataRoot& root() const { return root_; }
    QString path(const QString& relative) const { return root_.path(relative); }

    // Small file helpers for fixtures.
    static QByteArray readAll(const QString& path);
    static void writeAll(const QString& path, const QByteArray& content);

private:
    QTemporaryDir dir_;
    DataRoot root_;
};

}  // namespace zentor::test
