#pragma once

// The little JSON the simulator writes, and the flat objects the brokers' bridges send it.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace marketsim {

// A JSON string of the bytes: kept as they are when they are UTF-8, else read one byte per
// character (Latin-1), so that any body can be shown.
std::string jsonString(std::string_view bytes);

// The members of a flat JSON object, in the order sent.
using JsonMembers = std::vector<std::pair<std::string, std::string>>;

// A flat JSON object (no nesting) whose values are strings, or with `literals` also numbers and
// the literals, each taken as its text; nullopt for anything else.
std::optional<JsonMembers> flatJsonObject(std::string_view text, bool literals);

}  // namespace marketsim
