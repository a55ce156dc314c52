// The reply tools read_file and write_file: a bot reads and writes text files in its
// computer's work folder. The runner confines both to that folder and follows no links; a
// write waits for approval while the bot's askWrites is on.
#pragma once

#include "areas/replies/tools.h"

namespace murra::cloud {

Tool readFileTool();
Tool writeFileTool();
// Writes a file a person approved, exactly as the bot asked, into its waiting step.
ToolOutcome writeApprovedFile(const ToolContext& c, const Json& computer, const Json& arguments,
                              std::size_t stepIndex);

}  // namespace murra::cloud
