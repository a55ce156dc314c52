// HTTP GET through libcurl with the update module's limits.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "outcome.h"

namespace murra::update {

struct FetchLimits {
  std::chrono::seconds connect_timeout{15};
  std::chrono::seconds total_timeout{30};
  std::size_t max_bytes = 0;
};

struct HttpAnswer {
  long status = 0;
  std::string body;
};

// GET `url` (http or https only, certificates verified, at most 5 redirects within those
// schemes). Fails on network errors, time limits and bodies larger than `max_bytes`;
// any status is answered.
Outcome<HttpAnswer> http_get(const std::string& url, const std::string& accept,
                             const std::string& user_agent, const FetchLimits& limits);

}  // namespace murra::update
