#pragma once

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
};

}  // namespace zentor
