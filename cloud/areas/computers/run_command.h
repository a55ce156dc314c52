// The reply tool run_command: a bot runs a shell command on the computer it works on.
#pragma once

#include "areas/replies/tools.h"

namespace murra::cloud {

Tool runCommandTool();
// Runs a command a person approved, exactly as the bot asked, into its waiting step.
ToolOutcome runApprovedCommand(const ToolContext& c, const Json& computer, const Json& arguments,
                               std::size_t stepIndex);

}  // namespace murra::cloud
