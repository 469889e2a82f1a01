#pragma once

#include "components/requests/http/SyncRequest.h"

namespace zentor {

// A blocking HTTP POST request; every member is SyncRequest's.
class HTTPPost : public SyncRequest {
    Q_OBJECT

public:
    explicit HTTPPost(QObject* parent = nullptr, std::shared_ptr<Clock> clock = nullptr);
};

}  // namespace zentor
