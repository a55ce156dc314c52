/*
 * Builds the content security policy from the service base URL: urlOrigin cuts the URL down to
 * scheme and authority, and contentSecurityPolicy lists that origin and its wss form in
 * connect-src beside the fixed sources.
 */
#include "content_policy.h"

#include <vector>

namespace murra {

std::string urlOrigin(std::string_view url) {
  const auto schemeEnd = url.find("://");
  if (schemeEnd == std::string_view::npos || schemeEnd == 0) return {};
  const auto authorityStart = schemeEnd + 3;
  auto authorityEnd = url.find_first_of("/?#", authorityStart);
  if (authorityEnd == std::string_view::npos) authorityEnd = url.size();
  if (authorityEnd == authorityStart) return {};
  return std::string(url.substr(0, authorityEnd));
}

std::string contentSecurityPolicy(std::string_view serviceBaseUrl) {
  std::vector<std::string> connect = {"'self'", std::string(kLocalServiceOrigin)};
  auto add = [&connect](std::string source) {
    if (source.empty()) return;
    for (const auto& known : connect) {
      if (known == source) return;
    }
    connect.push_back(std::move(source));
  };
  const std::string service = urlOrigin(serviceBaseUrl);
  add(service);
  // The same host with the wss scheme.
  if (const auto host = service.find("://"); host != std::string::npos) {
    add("wss://" + service.substr(host + 3));
  }

  std::string connectSources;
  for (const auto& source : connect) {
    if (!connectSources.empty()) connectSources += ' ';
    connectSources += source;
  }
  return "default-src 'self'; img-src 'self' data: blob:; style-src 'self' 'unsafe-inline'; "
         "font-src 'self' data:; media-src 'self' blob:; connect-src " +
         connectSources;
}

}  // namespace murra
