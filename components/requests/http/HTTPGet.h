#pragma once

#include "components/requests/http/SyncRequest.h"

namespace zentor {

// A blocking HTTP GET request; every member is SyncRequest's.
class HTTPGet : public SyncRequest {
    Q_OBJECT

public:
    explicit HTTPGet(QObject* parent = nullptr, std::shared_ptr<Clock> clock = nullptr);
};

}  // namespace zentor
