/*
 * Decides whether an address may be opened: fixed prefixes are checked first, then the service
 * base URL followed by a slash, but only when that base uses http.
 */
#include "opener_scope.h"

#include <string>

#include "test_hooks.h"

namespace murra {

bool openerAllows(std::string_view url, std::string_view serviceBaseUrl) {
  if (url.starts_with("https://") || url.starts_with("http://127.0.0.1:8787/")) return true;
  if (!serviceBaseUrl.starts_with("http://")) return false;
  const std::string paths = std::string(serviceBaseUrl) + "/";
  return url.starts_with(paths);
}

bool openerAllows(std::string_view url) { return openerAllows(url, serviceBaseUrl()); }

}  // namespace murra
