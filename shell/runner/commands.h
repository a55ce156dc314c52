// The runner commands of the shell: one blocking body per command. The shell core calls
// them on its pool for blocking work; each decodes its own arguments, makes its checks and
// never throws.
#pragma once

#include <filesystem>

#include "../common/command.h"

namespace murra {

struct RunnerContext {
  std::filesystem::path resource_dir;  // holds `runner/Dockerfile` and `runner/runner.mjs`
  std::filesystem::path cache_dir;     // the build files are staged to `runner-build` here
  EventSink emit;                      // carries `murra://runner-log` events to the page
};

CommandResult runner_status(const RunnerContext& context, const Json& args);
CommandResult runner_local(const RunnerContext& context, const Json& args);
CommandResult runner_build(const RunnerContext& context, const Json& args);
CommandResult runner_start(const RunnerContext& context, const Json& args);
CommandResult runner_resume(const RunnerContext& context, const Json& args);
CommandResult runner_remove(const RunnerContext& context, const Json& args);
CommandResult runner_start_engine(const RunnerContext& context, const Json& args);
CommandResult runner_node_script(const RunnerContext& context, const Json& args);

}  // namespace murra
