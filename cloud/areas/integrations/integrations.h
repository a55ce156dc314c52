// Integrations live in an Orvex account that this cloud cannot reach (see integrations.cpp).
#pragma once

#include <string>

#include "core/area.h"

namespace murra::cloud {

// For the instructions of a bot in `chat`: when a person of the chat allowed bots to use their
// Orvex account, the bot learns that no integration is reachable here, so that it never claims
// to have looked; otherwise empty.
std::string integrationsPromptNote(Services& s, const Json& chat);

}  // namespace murra::cloud
