// Reading what a model server sends without trusting it: every event is parsed within a size
// and nesting limit, and members are read only when they have the expected type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace murra::cloud {

// One event of a model server's stream may be at most this large.
constexpr std::size_t kMaxProviderFrameBytes = 1 << 20;

// One provider event, or a discarded value when it breaks the limits or is no JSON.
nlohmann::json providerJson(std::string_view text);
// The member `key` when it is a string, else "".
std::string textOf(const nlohmann::json& object, const char* key);
// The member `key` when it is an integer (never below 0), else `fallback`.
int64_t countOf(const nlohmann::json& object, const char* key, int64_t fallback);
// The member `key`, or a null value when `object` is no object or lacks it.
const nlohmann::json& memberOf(const nlohmann::json& object, const char* key);

}  // namespace murra::cloud
