// Starting an installed but stopped engine without leaving the app.
#pragma once

#include <optional>
#include <string>

#include "../common/command.h"
#include "engine.h"

namespace murra::runner {

// What connecting to a docker daemon's socket tells about the daemon.
enum class DaemonSocket { stopped, denied, answering };
DaemonSocket probe_daemon_socket(const std::string& socket_path);

// The docker socket the tool would use: DOCKER_HOST's unix path, else the profile's.
std::optional<std::string> docker_socket_path(const RunnerHost& host);

// Launches the platform's start of the stopped engine and returns at once; a Failure
// "start_failed" when nothing can be launched.
std::optional<Failure> launch_engine_start(const RunnerHost& host, const Engine& engine);

}  // namespace murra::runner
