// Routes of the computers area: the people's endpoints (/api/computers) and the runner's
// protocol (/runner/).
#pragma once

#include "core/area.h"

namespace murra::cloud {

// The start commands for a runner of `computerId` with `key` on this machine.
Json runnerCommands(Services& s, const std::string& computerId, const std::string& key);
void registerComputerRoutes(Router& router, Services& s);
void registerRunnerRoutes(Router& router, Services& s);

}  // namespace murra::cloud
