// The style sheet, fonts and logo of the cloud's account pages, built from the front end's own
// style files (web/account) and compiled in, served under /auth/assets/.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "http/http_types.h"

namespace murra::cloud {

struct AccountAsset {
  std::string_view name;  // file name, e.g. "account.css"
  std::string_view bytes;
};

// Generated at build time, sorted by name.
std::span<const AccountAsset> accountAssets();

// The answer for GET /auth/assets/{name}; nothing for an unknown name.
std::optional<Response> accountAssetResponse(std::string_view name);

}  // namespace murra::cloud
