// The runner commands of the shell: one blocking body per command (runner_commands.h), each
// decoding its own arguments and making its checks before any work.
#pragma once

#include <filesystem>

#include "../common/command.h"

namespace murra {

struct RunnerContext {
  std::filesystem::path resourceDir;  // holds `runner/Dockerfile` and `runner/runner.mjs`
  std::filesystem::path cacheDir;     // the build files are staged to `runner-build` here
  EventSink emit;                     // carries `murra://runner-log` events to the page
};

// The runner part of the command table: the nine runner commands. Each body reads this
// process's environment, runs on the blocking pool and answers its fixed value when its work
// ends abnormally.
CommandTable runnerCommands();

}  // namespace murra
