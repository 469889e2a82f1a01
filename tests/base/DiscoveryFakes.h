#pragma once

// A fetcher that answers from a table (an address missing from it fails, as a dead server does)
// and remembers every request.

#include "base/BlockingFetch.h"

#include <QMap>
#include <QString>
#include <QStringList>

namespace zentor::test {

class TableFetch final : public BlockingFetch {
public:
    QString GetDownloadURL(const QString& xURL, const QString& mKey) override {
        requests << xURL;
        keys << mKey;
        return answers.value(xURL);
    }
    QMap<QString, QString> answers;
    QStringList requests;
    QStringList keys;
};

}  // namespace zentor::test
