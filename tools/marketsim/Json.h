#pragma once

// The little JSON the simulator writes.

#include <string>
#include <string_view>

namespace marketsim {

// A JSON string of the bytes: kept as they are when they are UTF-8, else read one byte per
// character (Latin-1), so that any body can be shown.
std::string jsonString(std::string_view bytes);

}  // namespace marketsim
