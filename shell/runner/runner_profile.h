// Runner facts that differ between platforms: where the engine tools are usually installed,
// the search-path prefix their helpers need, and how a stopped engine is started.
#pragma once

#include <string>
#include <vector>

namespace murra::runner {

// How a stopped engine of one kind is started on a platform.
struct EngineStarter {
  enum class Way {
    // Run the engine's own tool (prepared with its search path) with `args`, output discarded.
    engine_tool,
    // Run `program` with `args` plainly: inherited environment and standard streams.
    program,
    // Docker on Linux: Docker Desktop's user service when it is installed, otherwise explain
    // that the system daemon needs administrator rights.
    linux_docker,
    // Nothing to start; `reason` says why.
    none,
  };
  Way way = Way::none;
  std::string program;
  std::vector<std::string> args;
  std::string reason;
};

struct RunnerProfile {
  std::string os;  // what `runner_status` reports
  std::vector<std::string> docker_locations;
  // Under the directory named by HOME, checked last and only when HOME is set.
  std::string docker_home_location;
  std::vector<std::string> podman_locations;
  // Put after the tool's own directory and before the app's PATH in an engine tool's PATH.
  std::vector<std::string> search_prefix;
  EngineStarter docker_start;
  EngineStarter podman_start;
  // Linux: Docker Desktop counts as installed when one of these exists.
  std::vector<std::string> docker_desktop_markers;
  std::string docker_socket;  // the system daemon's socket unless DOCKER_HOST names another
};

RunnerProfile linux_runner_profile();
RunnerProfile macos_runner_profile();
RunnerProfile build_runner_profile();

}  // namespace murra::runner
