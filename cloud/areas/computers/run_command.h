// The reply tool run_command: a bot runs a shell command on the computer it works on.
#pragma once

#include "areas/replies/tools.h"

namespace murra::cloud {

Tool runCommandTool();

}  // namespace murra::cloud
