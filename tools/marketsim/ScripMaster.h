#pragma once

// The scrip master of "/api/at_ScripMaster_v1.asp": a deterministic list of records numbered 1..N,
// the same text for the same seed and start day. Records are 20 fields joined by ",", each record
// followed by "|": ID, ScripType, ScripName, MySymbol, CompanyName, IndustryName, Exchange,
// InstrumentType, OptionType, StrikePrice, TradingSymbol, TradingSymbolApi, ScripExte, Expiry,
// ExpiryDate, LotSize, LotMultiplier, Token, PairID, Status.

#include "Options.h"
#include "SimClock.h"

#include <cstdint>
#include <string>

namespace marketsim {

// The whole answer for the mode: the full master, or one of the faulty answers the workstation's
// tests need.
std::string scripMasterAnswer(std::uint64_t seed, const CivilTime& today, MasterMode mode);

}  // namespace marketsim
