// What a reply's system prompt says beyond the bot's own profile: the facts it keeps in memory
// for this chat, the current time in the workspace's zone, and what it cannot do here (phone
// calls).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/area.h"

namespace murra::cloud {

// The time as a reply states it: "Wednesday, 2026-12-16 15:00 (UTC+01:00, Europe/Berlin)".
std::string nowInZone(int64_t epochMs, const std::string& timeZone);
// Text to append to the system prompt of a reply of `botId` in `chat` (starts with a blank
// line, or is empty).
std::string promptContext(Services& s, const std::string& workspaceId, const std::string& botId,
                          const Json& chat, std::size_t memoryBudgetChars);

}  // namespace murra::cloud
