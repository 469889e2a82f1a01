/*
 * Sorts the brokers' status texts and failure signs into the few cases the order code acts on. A
 * status is normalised, then looked up among the finished spellings and after those among the
 * working ones; a text in neither table gives no status. The two failure checks are independent of
 * that lookup.
 */
#include "orders/bridges/BrokerStatus.h"

#include <QStringList>

namespace zentor::brokerstatus {

namespace {

// The finished states in the spellings the brokers use, to the pipeline's word.
struct Spelling {
    const char* sent;
    const char* word;
};
constexpr Spelling kFinal[] = {
    {"COMPLETE", "COMPLETE"}, {"COMPLETED", "COMPLETE"}, {"FILLED", "COMPLETE"},
    {"CANCELED", "CANCELED"}, {"CANCELLED", "CANCELED"}, {"REJECTED", "REJECTED"},
    {"REJECT", "REJECTED"},
};

// The states of an order the broker still works: it may fill, be cancelled or be rejected later.
constexpr const char* kWorking[] = {
    "OPEN",
    "PENDING",
    "TRIGGER_PENDING",
    "TRIGGER PENDING",
    "VALIDATION PENDING",
    "MODIFY VALIDATION PENDING",
    "PUT ORDER REQ RECEIVED",
    "MODIFY ORDER REQ RECEIVED",
    "CANCEL ORDER REQ RECEIVED",
    "AFTER MARKET ORDER REQ RECEIVED",
    "AMO REQ RECEIVED",
    "MODIFY PENDING",
    "CANCEL PENDING",
    "OPEN PENDING",
    "NOT MODIFIED",
    "NOT CANCELLED",
    "PARTIALLY FILLED",
    "PARTIALLY_FILLED",
};

}  // namespace

std::optional<QString> Read(const QString& status) {
    // Trims the text, collapses inner blanks and ignores case: " Cancelled " becomes "CANCELLED"
    // and is returned as "CANCELED". The whole key must match, so "NOT CANCELLED" stays a working
    // state.
    const QString key = status.simplified().toUpper();
    for (const Spelling& s : kFinal) {
        if (key == QLatin1String(s.sent)) return QString::fromLatin1(s.word);
    }
    for (const char* working : kWorking) {
        if (key == QLatin1String(working)) return key;
    }
    return std::nullopt;
}

// Compares exactly, so pass it the result of Read: a raw "Cancelled" or "FILLED" would give false.
bool IsFinal(const QString& status) {
    return status == QLatin1String("COMPLETE") || status == QLatin1String("CANCELED") ||
           status == QLatin1String("REJECTED");
}

bool IsRateLimitRefusal(int httpStatus, const QString& refusalText) {
    if (httpStatus == 429) return true;
    const QString text = refusalText.simplified().toUpper();
    static const QStringList kSayings = {QStringLiteral("RATE_LIMITED"), QStringLiteral("RATE LIMIT"),
                                         QStringLiteral("TOO MANY REQUESTS"),
                                         QStringLiteral("REQUEST LIMIT EXCEEDED"),
                                         QStringLiteral("REQUESTS LIMIT EXCEEDED")};
    // Searches within the text, since brokers wrap the saying in longer messages. An underscore is
    // not a blank, so "RATE_LIMITED" needs its own entry beside "RATE LIMIT".
    for (const QString& saying : kSayings) {
        if (text.contains(saying)) return true;
    }
    return false;
}

// Other server errors, such as 500 or 503, give false.
bool IsGatewayError(int httpStatus) { return httpStatus == 502 || httpStatus == 504; }

}  // namespace zentor::brokerstatus
