#pragma once

// How the bridges read an order status the way the brokers send it: in any letter case, with the
// spellings of each broker's order book ("Cancelled", "REJECT"), and with the statuses of an order
// that is still working at the broker (trigger pending, validation pending, put order req received,
// ...) read as the open order they are. The order pipeline compares the final statuses exactly
// ("COMPLETE", "CANCELED", "REJECTED") and polls every other status again.

#include <QString>
#include <optional>

namespace zentor::brokerstatus {

// The status as the session's last-order status takes it: a final status in the pipeline's
// spelling, a working status upper-cased with its words as sent (blanks collapsed, "TRIGGER_PENDING"
// stays as it is). nullopt for a text that names no order state (empty, "INVALID_STATUS_TYPE", a
// report type such as "NewAck"): such a record is passed over.
std::optional<QString> Read(const QString& status);

// True for "COMPLETE", "CANCELED" and "REJECTED" as Read gives them.
bool IsFinal(const QString& status);

// A broker answer that refuses a request because its request limit was exceeded: HTTP 429, or a
// refusal text that says so ("Rate_Limited: too many requests, retry after backoff", "Too Many
// Requests", "rate limit exceeded", any letter case).
bool IsRateLimitRefusal(int httpStatus, const QString& refusalText);

// A gateway's error in front of the broker (HTTP 502 Bad Gateway, 504 Gateway Timeout): the request
// may have reached the broker and been taken, whatever the gateway answered; the broker's answer is
// lost.
bool IsGatewayError(int httpStatus);

}  // namespace zentor::brokerstatus
