// Starting an installed but stopped engine without leaving the app.
#pragma once

#include <optional>
#include <string>

#include "../common/command.h"
#include "engine.h"

namespace murra::runner {

// What connecting to a docker daemon's socket tells about the daemon.
enum class DaemonSocket { stopped, denied, answering };
DaemonSocket probeDaemonSocket(const std::string& socketPath);

// The docker socket the tool would use: DOCKER_HOST's unix path, else the profile's.
std::optional<std::string> dockerSocketPath(const RunnerHost& host);

// Launches the platform's start of the stopped engine and returns at once; a Failure
// "start_failed" when nothing can be launched.
Result<void, Failure> launchEngineStart(const RunnerHost& host, const Engine& engine);

}  // namespace murra::runner
