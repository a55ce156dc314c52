// HTTP GET through libcurl with the update module's limits.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "../common/result.h"

namespace murra::update {

struct FetchLimits {
  std::chrono::seconds connectTimeout{15};
  std::chrono::seconds totalTimeout{30};
  std::size_t maxBytes = 0;
};

struct HttpAnswer {
  long status = 0;
  std::string body;
};

// GET `url` (http or https only, certificates verified, at most 5 redirects within those
// schemes). Fails on network errors, time limits and bodies larger than `max_bytes`;
// any status is answered.
Result<HttpAnswer, std::string> httpGet(const std::string& url, const std::string& accept,
                                        const std::string& userAgent, const FetchLimits& limits);

}  // namespace murra::update
