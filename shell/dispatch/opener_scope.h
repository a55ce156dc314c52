// Which addresses the page may hand to the URL opener, and which link clicks the opener
// takes over instead of letting the window navigate.
#pragma once

#include <string_view>

namespace murra {

// Any "https://" address, and addresses of the service instance on this computer
// ("http://127.0.0.1:8787/...") and of the service in force (`serviceBaseUrl` followed by "/").
// Everything else (mailto:, tel:, other http hosts) is refused.
bool openerAllows(std::string_view url, std::string_view serviceBaseUrl);

// The same with the service base URL in force (compiled in, or the test switch).
bool openerAllows(std::string_view url);

// The text of the error a refused address is answered with.
inline constexpr std::string_view kOpenerRefused = "this address is not allowed to be opened";

}  // namespace murra
