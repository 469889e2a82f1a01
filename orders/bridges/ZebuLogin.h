#pragma once

// The Zebu login: the dialect's credential login with its own login body.

#include "orders/BrokerBridge.h"

#include <QString>

namespace zentor {

class JDataBridge;

namespace ZebuLogin {

// Clears the session's token and login flag, then sets them from an accepted answer.
void LoginAuth(JDataBridge& dialect, BrokerSession& session, const QString& apiKey, const QString& secretKey,
               const QString& userId, const QString& password);

}  // namespace ZebuLogin
}  // namespace zentor
