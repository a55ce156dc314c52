// The tool ask_first: a bot asks the people of its chat before it does something the
// workspace's rules name. It posts an approval card authored by the bot and ends the reply;
// the decision comes back to the bot as every approval's does.
#pragma once

#include "areas/replies/tools.h"

namespace murra::cloud {

Tool askFirstTool();

}  // namespace murra::cloud
