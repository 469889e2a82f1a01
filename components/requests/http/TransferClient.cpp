/*
 * Guarantees a non-null set of controls, so derived request classes can use it unchecked.
 */
#include "components/requests/http/TransferClient.h"

namespace zentor {

TransferClient::TransferClient(std::shared_ptr<TransferControls> controls, QObject* parent)
    : QObject(parent), controls_(controls ? std::move(controls) : std::make_shared<TransferControls>()) {}

}  // namespace zentor
