// Calls on a computer that wait for a person: run_command while the bot's askCommands is on,
// write_file while askWrites is. The call is stored with its approval card, so a restart loses
// nothing, and approving carries out exactly that call; its result reaches the bot as a new turn.
#pragma once

#include <string>

#include "areas/replies/tools.h"

namespace murra::cloud {

// Posts the approval card (`card` holds action, title, body, preview and approveLabel) for
// the call of `tool` with `arguments`, adds `step` as its waiting step and ends the reply. When
// the one person who may decide cannot see the chat, nothing waits: a note says so and the
// model hears it was refused.
ToolOutcome askBeforeCall(const ToolContext& c, const Json& computer, const std::string& tool,
                          const Json& arguments, const Json& step, Json card);

// An approval carrying a stored call was decided or expired (`message` in its final state,
// `decidedBy` the person's name, empty on expiry): approved runs the call on a worker, declined
// and expired fail its step; the bot hears the outcome either way. False for other approvals.
bool settleComputerApproval(Services& s, const std::string& workspaceId, const Json& message,
                            const std::string& decidedBy);

}  // namespace murra::cloud
