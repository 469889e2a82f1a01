#pragma once

#include <QByteArray>
#include <QString>

namespace zentor {

// The program-wide blocking fetch of a URL's answer (the download manager's GetDownloadURL): it
// waits while the user interface keeps handling its events and returns the answer text, or the
// empty text on any failure, after one event-log line that says why. Callers that talk to the
// vendor's server take it by reference, so tests can answer from a table or from the local
// simulator.
class BlockingFetch {
public:
    virtual ~BlockingFetch() = default;
    virtual QString GetDownloadURL(const QString& xURL, const QString& mKey) = 0;
    // The same fetch, answering the bytes as they came. The program reads every answer as Latin-1,
    // so the text above is these bytes one character each; a caller that reads a large answer
    // itself (the scrip master, some 20 MB) takes the bytes and skips a text twice their size.
    virtual QByteArray GetDownloadBytes(const QString& xURL, const QString& mKey) {
        return GetDownloadURL(xURL, mKey).toLatin1();
    }
};

}  // namespace zentor
