#include "content_policy.h"

#include <vector>

namespace murra {

std::string url_origin(std::string_view url) {
  const auto scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos || scheme_end == 0) return {};
  const auto authority_start = scheme_end + 3;
  auto authority_end = url.find_first_of("/?#", authority_start);
  if (authority_end == std::string_view::npos) authority_end = url.size();
  if (authority_end == authority_start) return {};
  return std::string(url.substr(0, authority_end));
}

std::string content_security_policy(std::string_view service_base_url) {
  std::vector<std::string> connect = {"'self'", std::string(kLocalServiceOrigin)};
  auto add = [&connect](std::string source) {
    if (source.empty()) return;
    for (const auto& known : connect) {
      if (known == source) return;
    }
    connect.push_back(std::move(source));
  };
  const std::string service = url_origin(service_base_url);
  add(service);
  // The same host with the wss scheme.
  if (const auto host = service.find("://"); host != std::string::npos) {
    add("wss://" + service.substr(host + 3));
  }

  std::string connect_sources;
  for (const auto& source : connect) {
    if (!connect_sources.empty()) connect_sources += ' ';
    connect_sources += source;
  }
  return "default-src 'self'; img-src 'self' data: blob:; style-src 'self' 'unsafe-inline'; "
         "font-src 'self' data:; media-src 'self' blob:; connect-src " +
         connect_sources;
}

}  // namespace murra
