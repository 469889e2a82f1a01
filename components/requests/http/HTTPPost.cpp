/*
 * Runs SyncRequest's request handling with POST fixed as the method.
 */
#include "components/requests/http/HTTPPost.h"

namespace zentor {

HTTPPost::HTTPPost(QObject* parent, std::shared_ptr<Clock> clock)
    : SyncRequest(QByteArrayLiteral("POST"), parent, std::move(clock)) {}

}  // namespace zentor
