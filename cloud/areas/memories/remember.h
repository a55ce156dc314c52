// The reply tool `remember`: a bot keeps a fact, for the team in a group and for the person in
// a direct chat. With the bot's `askMemory` on, it asks first with an approval card of action
// "memory"; the decision keeps or drops the fact without waking the bot.
#pragma once

#include "areas/replies/tools.h"

namespace murra::cloud {

Tool rememberTool();
// Settles a decided approval card of action "memory": approved keeps the fact and shows its
// step, declined drops it.
void settleMemoryApproval(Services& s, const std::string& workspaceId, const Json& card);

}  // namespace murra::cloud
