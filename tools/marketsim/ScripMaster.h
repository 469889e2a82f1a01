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
// tests need. A size above 0 makes the full master exactly that many records: the small master
// first (cut short when the size is below it), then stocks with their futures and option chains of
// three months, and commodities with theirs, as a master of the exchanges' own size.
std::string scripMasterAnswer(std::uint64_t seed, const CivilTime& today, MasterMode mode, std::size_t size = 0);

}  // namespace marketsim
