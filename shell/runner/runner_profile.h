// Runner facts that differ between platforms: where the engine tools are usually installed,
// the search-path prefix their helpers need, and how a stopped engine is started.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace murra::runner {

// How a stopped engine of one kind is started on a platform.
struct EngineStarter {
  enum class Way {
    // Run the engine's own tool (prepared with its search path) with `args`, output discarded.
    engineTool,
    // Run `program` with `args` plainly: inherited environment and standard streams.
    program,
    // Docker on Linux: Docker Desktop's user service when it is installed, otherwise explain
    // that the system daemon needs administrator rights.
    linuxDocker,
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
  std::vector<std::string> dockerLocations;
  // Under the directory named by HOME, checked last and only when HOME is set.
  std::string dockerHomeLocation;
  std::vector<std::string> podmanLocations;
  // Put after the tool's own directory and before the app's PATH in an engine tool's PATH.
  std::vector<std::string> searchPrefix;
  EngineStarter dockerStart;
  EngineStarter podmanStart;
  // Linux: Docker Desktop counts as installed when one of these exists.
  std::vector<std::string> dockerDesktopMarkers;
  std::string dockerSocket;  // the system daemon's socket unless DOCKER_HOST names another
};

// Each defined in platform/<os>/runner_profile.cpp; both are built so tests can use either.
RunnerProfile linuxRunnerProfile();
RunnerProfile macosRunnerProfile();
RunnerProfile buildRunnerProfile();

// `profile` with every fixed location of the engines' tools outside HOME, Docker Desktop and the
// docker socket moved into `folder`: the test hook that keeps a machine's own engines out of sight.
RunnerProfile withEngineDir(RunnerProfile profile, const std::filesystem::path& folder);

}  // namespace murra::runner
