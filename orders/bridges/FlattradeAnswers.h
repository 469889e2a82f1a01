#pragma once

// How the Flattrade bridge reads and words its broker's answers: its words in the dialect and the
// token exchange's answer.

#include "orders/bridges/JDataBridge.h"

#include <QJsonObject>
#include <QString>

namespace zentor::FlattradeAnswers {

JDataProfile Profile();

// The token exchange's answer: "client" trimmed and upper-cased, "token" trimmed.
struct TokenAnswer {
    QString Client;
    QString Token;  // secret: never logged
};
TokenAnswer ReadToken(const QJsonObject& answer);

}  // namespace zentor::FlattradeAnswers
