// The browser actions people and bots may send, checked before they reach a runner.
#pragma once

#include <string>

#include "core/services.h"

namespace murra::cloud {

// Answers the action as it goes to the runner (only its own fields), or sets `problem` to
// what is wrong with it. `forBot` also allows "read".
Json checkedBrowserAction(const Json& body, bool forBot, std::string& problem);

}  // namespace murra::cloud
