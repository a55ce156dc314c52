/*
 * Serves the compiled-in files of the account pages by name. accountAssetResponse finds an exact
 * name in the table from accountAssets, takes the content type from the name's ending, and adds
 * caching and no-sniff headers.
 */
#include "areas/auth/account_assets.h"

#include <algorithm>
#include <string>

namespace murra::cloud {

namespace {

std::string_view typeOf(std::string_view name) {
  auto endsWith = [&](std::string_view suffix) {
    return name.size() >= suffix.size() && name.substr(name.size() - suffix.size()) == suffix;
  };
  if (endsWith(".css")) return "text/css; charset=utf-8";
  if (endsWith(".woff2")) return "font/woff2";
  if (endsWith(".svg")) return "image/svg+xml";
  // Any other ending, or none, is served as raw bytes.
  return "application/octet-stream";
}

}  // namespace

std::optional<Response> accountAssetResponse(std::string_view name) {
  auto assets = accountAssets();
  // The binary search relies on the table being sorted by name. The equality check after it turns
  // a near miss or a path such as "../account.css" into nullopt.
  auto it = std::lower_bound(assets.begin(), assets.end(), name,
                             [](const AccountAsset& a, std::string_view n) { return a.name < n; });
  if (it == assets.end() || it->name != name) return std::nullopt;
  Response r;
  r.contentType = std::string(typeOf(name));
  r.body = std::string(it->bytes);
  // Fixed names: the browser keeps a copy but asks again once the cloud was rebuilt.
  r.header("cache-control", "no-cache");
  r.header("x-content-type-options", "nosniff");
  return r;
}

}  // namespace murra::cloud
