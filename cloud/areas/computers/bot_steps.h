// The "steps" message of a bot's reply: one message per reply, one step per tool call on the
// computer, updated in place as the call runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "areas/replies/tools.h"

namespace murra::cloud {

// Adds (no index) or replaces this call's step in the reply's one "steps" message, which it
// makes on first use; answers the step's index.
std::size_t putStep(const ToolContext& c, std::optional<std::size_t> index, const Json& step);
// "1,5 s" / "1.5 s": how long a call took.
Json durationText(int64_t ms);
// `a` · the given words, in both languages.
Json joined(const Json& a, const std::string& de, const std::string& en);

}  // namespace murra::cloud
