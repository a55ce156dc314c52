// JSON from outside the cloud (request bodies, model servers, providers' error answers) is read
// through here: a size and a nesting limit are checked before the text is parsed, so no value
// deep enough to exhaust the stack (when copied or written back out) ever exists, and text that
// is not strict UTF-8 is told apart from text that is not JSON.
#pragma once

#include <cstddef>
#include <string_view>

#include <nlohmann/json.hpp>

namespace murra::cloud {

struct JsonLimits {
  std::size_t maxBytes = 1 << 20;
  int maxDepth = 64;
};

enum class JsonFault { none, tooLarge, tooDeep, invalidText, invalidJson };

struct LimitedJson {
  nlohmann::json value;  // discarded unless fault is none
  JsonFault fault = JsonFault::none;
};

// Parses `text` when it is within the limits, strict UTF-8 (no surrogates, overlong forms or
// code points above U+10FFFF, also none written as \u escapes) and well-formed JSON.
LimitedJson parseLimitedJson(std::string_view text, JsonLimits limits = {});

// Nlohmann's dump with invalid UTF-8 replaced (stored text from before the strict checks).
std::string dumpJson(const nlohmann::json& value);

}  // namespace murra::cloud
