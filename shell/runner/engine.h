// Finding a container engine and preparing its command-line tool.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "process.h"
#include "runner_profile.h"

namespace murra::runner {

enum class Kind { docker, podman };
std::string_view kindName(Kind kind);

struct Engine {
  std::string path;  // absolute path of the tool
  Kind kind = Kind::docker;
};

struct Detection {
  Engine engine;
  std::optional<std::string> version;  // present exactly when the engine's server answered
  bool running() const { return version.has_value(); }
};

struct Limits {
  std::chrono::milliseconds probe{8'000};
  std::chrono::milliseconds container{90'000};
  std::chrono::milliseconds build{1'800'000};
};

// Everything the runner commands read from the world around them, gathered in one place so
// tests can point them at fake tools and either platform's profile.
struct RunnerHost {
  RunnerProfile profile;
  std::optional<std::string> path;        // the app's PATH
  std::optional<std::string> home;        // HOME
  std::optional<std::string> dockerHost;  // DOCKER_HOST
  std::string serviceBaseUrl;             // without trailing slashes
  std::string tokenPrefix;                // every runner token begins with it
  Limits limits;

  // This process's environment, this build's profile and settings.
  static RunnerHost fromProcess();
};

// The first entry named `tool` in the directories of `path` (links not followed).
std::optional<std::string> onPath(const std::optional<std::string>& path, std::string_view tool);

// The installed engines' tools, docker's first, each found through PATH or the profile's
// fixed locations.
std::vector<Engine> findEngines(const RunnerHost& host);

// The version probe: the trimmed server version when it answered with 1 to 63 bytes.
std::optional<std::string> probeVersion(const RunnerHost& host, const Engine& engine);

// The first running engine, else the first installed one, else nothing.
std::optional<Detection> detect(const RunnerHost& host);

// The tool prepared with standard input from the null device and a PATH that starts with
// the tool's own directory and the profile's prefix.
Command engineCommand(const RunnerHost& host, const std::string& toolPath);

}  // namespace murra::runner
