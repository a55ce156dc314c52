// Who may change what on a bot. Every member may change how a bot looks and talks and tighten
// its switches; its model and always-on mode belong to its creator, owners and admins; what it
// may do unasked on a computer, and which computer it works on, belong to whoever connected
// that computer, owners and admins.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "areas/auth/access.h"
#include "core/services.h"

namespace murra::cloud {

// The computer the bot works on, when it names one that exists in the workspace.
std::optional<Json> botComputer(Services& s, const std::string& workspaceId, const Json& bot);

// The fields that `member` changes from `before` to `after` without being allowed to; empty
// when the whole change is allowed. `after.computerId` must name a computer that exists (or
// none); the switches are judged on the computer the bot has after the change.
std::vector<std::string> refusedChanges(Services& s, const Member& member, const Json& before,
                                        const Json& after);

// Whether `member` may delete the bot: its creator, owners and admins.
bool mayDeleteBot(const Member& member, const Json& bot);

}  // namespace murra::cloud
