// Invites as test control seeds them (the team area's own routes make them otherwise).
#pragma once

#include <string>

#include "core/services.h"
#include "http/http_types.h"

namespace murra::cloud {

// Stores an invite given by test control as it stands; its code (when given) redeems it.
void seedInvite(Services& s, const std::string& workspaceId, const Json& record);

}  // namespace murra::cloud
