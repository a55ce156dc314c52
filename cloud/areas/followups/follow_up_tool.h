// The reply tool `follow_up`: a bot sets itself a reminder for the current chat.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "areas/replies/tools.h"

namespace murra::cloud {

Tool followUpTool();
// A time as a model writes it: ISO 8601 with "Z" or an offset, or without one in `timeZone`.
// Answers milliseconds since the epoch, or nothing when it is no such time.
std::optional<int64_t> parseModelTime(const std::string& text, const std::string& timeZone);

}  // namespace murra::cloud
