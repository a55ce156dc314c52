/*
 * Parses one provider event within a size and depth limit and reads its members by expected type;
 * a wrong type or a missing member yields an empty, fallback or null value.
 */
#include "models/provider_json.h"

#include <algorithm>

#include "core/json_limits.h"

namespace murra::cloud {

using Json = nlohmann::json;

Json providerJson(std::string_view text) {
  return parseLimitedJson(text, {.maxBytes = kMaxProviderFrameBytes, .maxDepth = 64}).value;
}

std::string textOf(const Json& object, const char* key) {
  if (!object.is_object()) return {};
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

int64_t countOf(const Json& object, const char* key, int64_t fallback) {
  if (!object.is_object()) return fallback;
  auto it = object.find(key);
  if (it == object.end() || !it->is_number_integer()) return fallback;
  // Negative integers become 0, e.g. -5 gives 0.
  return std::max<int64_t>(0, it->get<int64_t>());
}

const Json& memberOf(const Json& object, const char* key) {
  // A static null value lets absent members be answered by reference; it outlives every caller.
  static const Json none;
  if (!object.is_object()) return none;
  auto it = object.find(key);
  return it == object.end() ? none : *it;
}

}  // namespace murra::cloud
