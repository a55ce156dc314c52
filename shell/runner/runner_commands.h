// The runner command bodies with the world they read made explicit, so tests can run them
// against fake engine tools and either platform's profile. `commands.h` binds them to this
// process's environment and this build's profile.
#pragma once

#include "commands.h"
#include "engine.h"

namespace murra::runner {

CommandResult status(const RunnerHost& host, const RunnerContext& context, const Json& args);
CommandResult local(const RunnerHost& host, const RunnerContext& context, const Json& args);
CommandResult build(const RunnerHost& host, const RunnerContext& context, const Json& args);
CommandResult start(const RunnerHost& host, const RunnerContext& context, const Json& args);
CommandResult resume(const RunnerHost& host, const RunnerContext& context, const Json& args);
CommandResult remove(const RunnerHost& host, const RunnerContext& context, const Json& args);
CommandResult startEngine(const RunnerHost& host, const RunnerContext& context, const Json& args);
CommandResult nodeScript(const RunnerHost& host, const RunnerContext& context, const Json& args);

// The answer of `runner_status` when nothing was found (also its answer when its work
// ends abnormally).
Json emptyStatus(const RunnerProfile& profile);

}  // namespace murra::runner
