// What a reply's system prompt says beyond the bot's own profile: the facts it keeps in memory
// for this chat and what it cannot do here (phone calls).
#pragma once

#include <cstddef>
#include <string>

#include "core/area.h"

namespace murra::cloud {

// Text to append to the system prompt of a reply of `botId` in `chat` (starts with a blank
// line, or is empty).
std::string promptContext(Services& s, const std::string& workspaceId, const std::string& botId,
                          const Json& chat, std::size_t memoryBudgetChars);

}  // namespace murra::cloud
