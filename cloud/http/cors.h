// Cross-origin rules: the app's page origin murra://localhost and the configured front-end
// origins may call the API (preflights included); no other origin, and never a wildcard.
#pragma once

#include <string>
#include <vector>

#include "http/http_types.h"

namespace murra::cloud {

class Cors {
 public:
  explicit Cors(std::vector<std::string> extraOrigins);
  bool allows(const std::string& origin) const;
  // Adds the allow headers when the request's origin is allowed (always adds "vary: origin").
  void decorate(const Request& request, Response& response) const;
  // The answer to an OPTIONS preflight: 204 with the allow headers, or 403 for other origins.
  Response preflight(const Request& request) const;

 private:
  std::vector<std::string> origins_;
};

// The content security policy of every HTML page the cloud serves (the shell's policy,
// without its command channel, which does not exist in a browser).
std::string contentSecurityPolicy();

}  // namespace murra::cloud
