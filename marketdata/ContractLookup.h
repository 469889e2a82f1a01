#pragma once

// Symbol numbers and the contracts they name in the master loaded now (base/HeldContract.h).

#include "base/HeldContract.h"

#include <cstdint>
#include <vector>

namespace zentor {

class QuoteStore;

// The contract of symbol n of the store; blank (not Known) when n names no symbol.
HeldContract ContractOfSymbol(const QuoteStore& store, std::int32_t n);

// The number of the contract in the store: the first symbol with its key; 0 when the master loaded
// now does not have it, or the contract is not Known.
std::int32_t FindContract(const QuoteStore& store, const HeldContract& contract);

// FindContract for many contracts in one walk of the store, in their order.
std::vector<std::int32_t> FindContracts(const QuoteStore& store, const std::vector<HeldContract>& contracts);

}  // namespace zentor
