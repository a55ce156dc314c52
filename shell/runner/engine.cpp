/*
 * Locates docker and podman tools and checks whether their server answers, working from a
 * RunnerHost snapshot of the process environment, build profile and settings. findEngines looks on
 * PATH first and then at the profile's fixed locations, docker before podman. detect runs the
 * version probe on each found tool in that order. engineCommand prepares a tool invocation whose
 * PATH starts with the tool's own directory.
 */
#include "engine.h"

#include <murra/build_settings.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "test_hooks.h"
#include "text.h"

namespace murra::runner {

namespace {
std::optional<std::string> environmentValue(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

bool isRegularFile(const std::string& path) {
  struct stat info {};
  // stat follows links, so a link to a regular file counts; directories and missing paths do not.
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::optional<std::string> firstRegularFile(const std::vector<std::string>& locations) {
  for (const auto& location : locations) {
    if (isRegularFile(location)) return location;
  }
  return std::nullopt;
}

std::string withoutTrailingSlashes(std::string text) {
  while (!text.empty() && text.back() == '/') text.pop_back();
  return text;
}
}  // namespace

std::string_view kindName(Kind kind) { return kind == Kind::docker ? "docker" : "podman"; }

RunnerHost RunnerHost::fromProcess() {
  RunnerHost host;
  host.profile = buildRunnerProfile();
  // A test hook can point the profile at another engine directory; otherwise the build's profile
  // is used as is.
  if (const auto& engineDir = testHooks().engineDir) {
    host.profile = withEngineDir(std::move(host.profile), *engineDir);
  }
  host.path = environmentValue("PATH");
  host.home = environmentValue("HOME");
  host.dockerHost = environmentValue("DOCKER_HOST");
  host.serviceBaseUrl = std::string(murra::serviceBaseUrl());
  host.tokenPrefix = std::string(build::kRunnerTokenPrefix);
  return host;
}

std::optional<std::string> onPath(const std::optional<std::string>& path, std::string_view tool) {
  if (!path) return std::nullopt;
  std::string_view rest = *path;
  while (true) {
    // The last entry has no colon, so substr(0, npos) takes it and the loop ends after checking
    // it. Example: "/usr/bin::/bin" tries /usr/bin/docker, skips the empty entry, then tries
    // /bin/docker.
    const auto colon = rest.find(':');
    const std::string_view directory = rest.substr(0, colon);
    // An empty entry would mean the working directory, which is no place to find a tool.
    if (!directory.empty()) {
      std::string candidate = std::string(directory) + "/" + std::string(tool);
      struct stat info {};
      // lstat succeeds for any existing name, even a dangling link or a directory, so the first
      // existing entry wins without further checks.
      if (::lstat(candidate.c_str(), &info) == 0) return candidate;
    }
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return std::nullopt;
}

std::vector<Engine> findEngines(const RunnerHost& host) {
  std::vector<Engine> engines;
  for (Kind kind : {Kind::docker, Kind::podman}) {
    std::optional<std::string> tool = onPath(host.path, kindName(kind));
    if (!tool) {
      std::vector<std::string> locations =
          kind == Kind::docker ? host.profile.dockerLocations : host.profile.podmanLocations;
      // An empty HOME names no directory; the lookup would become relative to wherever the
      // app happens to run.
      if (kind == Kind::docker && host.home && !host.home->empty() &&
          !host.profile.dockerHomeLocation.empty()) {
        // Example: HOME "/home/u/" and location "x/docker" give "/home/u/x/docker"; trailing
        // slashes are removed first so no "//" appears.
        locations.push_back(withoutTrailingSlashes(*host.home) + "/" +
                            host.profile.dockerHomeLocation);
      }
      tool = firstRegularFile(locations);
    }
    if (tool) engines.push_back({*tool, kind});
  }
  return engines;
}

std::optional<std::string> probeVersion(const RunnerHost& host, const Engine& engine) {
  Command command = engineCommand(host, engine.path);
  command.arg("version").arg("--format").arg("{{.Server.Version}}");
  const auto output = run(command, host.limits.probe);
  if (!output || !output->success()) return std::nullopt;
  const std::string_view version = trim(output->stdoutText);
  // Empty or longer than 63 bytes counts as no answer, so the engine is treated as not running.
  if (version.empty() || version.size() > 63) return std::nullopt;
  return std::string(version);
}

std::optional<Detection> detect(const RunnerHost& host) {
  const std::vector<Engine> engines = findEngines(host);
  for (const Engine& engine : engines) {
    // Tried in findEngines order, so a running docker wins, but a stopped docker does not hide a
    // running podman.
    if (auto version = probeVersion(host, engine)) return Detection{engine, std::move(version)};
  }
  if (engines.empty()) return std::nullopt;
  // None answered: the first found tool is reported as installed but not running.
  return Detection{engines.front(), std::nullopt};
}

Command engineCommand(const RunnerHost& host, const std::string& toolPath) {
  Command command;
  command.program = toolPath;
  command.stdinNull = true;
  const std::string parent = std::filesystem::path(toolPath).parent_path().string();
  // A bare tool name has no parent directory, and then the inherited PATH is left alone.
  if (!parent.empty()) {
    std::vector<std::string> directories{parent};
    directories.insert(directories.end(), host.profile.searchPrefix.begin(),
                       host.profile.searchPrefix.end());
    bool joinable = true;
    std::string joined;
    for (const auto& directory : directories) {
      // A ':' inside any directory would split it in PATH, so then no PATH is set at all; the
      // appended app PATH is not checked. Example: "/opt/x/bin/docker", prefix ["/usr/local/bin"],
      // PATH "/usr/bin" give "/opt/x/bin:/usr/local/bin:/usr/bin".
      if (directory.find(':') != std::string::npos) joinable = false;
      if (!joined.empty()) joined += ':';
      joined += directory;
    }
    if (host.path && !host.path->empty()) joined += ":" + *host.path;
    if (joinable) command.env.emplace_back("PATH", joined);
  }
  return command;
}

}  // namespace murra::runner
