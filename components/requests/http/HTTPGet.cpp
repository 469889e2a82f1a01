/*
 * Runs SyncRequest's request handling with GET fixed as the method.
 */
#include "components/requests/http/HTTPGet.h"

namespace zentor {

HTTPGet::HTTPGet(QObject* parent, std::shared_ptr<Clock> clock)
    : SyncRequest(QByteArrayLiteral("GET"), parent, std::move(clock)) {}

}  // namespace zentor
