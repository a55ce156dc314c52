#include "engine.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "text.h"

#ifndef MURRA_SERVICE_BASE_URL
#define MURRA_SERVICE_BASE_URL "http://127.0.0.1:8787"
#endif
#ifndef MURRA_RUNNER_TOKEN_PREFIX
#define MURRA_RUNNER_TOKEN_PREFIX "mrr_"
#endif

namespace murra::runner {

namespace {
std::optional<std::string> environment_value(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

bool is_regular_file(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::optional<std::string> first_regular_file(const std::vector<std::string>& locations) {
  for (const auto& location : locations) {
    if (is_regular_file(location)) return location;
  }
  return std::nullopt;
}

std::string without_trailing_slashes(std::string text) {
  while (!text.empty() && text.back() == '/') text.pop_back();
  return text;
}
}  // namespace

std::string_view kind_name(Kind kind) { return kind == Kind::docker ? "docker" : "podman"; }

RunnerHost RunnerHost::from_process() {
  RunnerHost host;
  host.profile = build_runner_profile();
  host.path = environment_value("PATH");
  host.home = environment_value("HOME");
  host.docker_host = environment_value("DOCKER_HOST");
  host.service_base_url = without_trailing_slashes(MURRA_SERVICE_BASE_URL);
  host.token_prefix = MURRA_RUNNER_TOKEN_PREFIX;
  return host;
}

std::optional<std::string> on_path(const std::optional<std::string>& path, std::string_view tool) {
  if (!path) return std::nullopt;
  std::string_view rest = *path;
  while (true) {
    const auto colon = rest.find(':');
    const std::string_view directory = rest.substr(0, colon);
    // An empty entry would mean the working directory, which is no place to find a tool.
    if (!directory.empty()) {
      std::string candidate = std::string(directory) + "/" + std::string(tool);
      struct stat info {};
      if (::lstat(candidate.c_str(), &info) == 0) return candidate;
    }
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return std::nullopt;
}

std::vector<Engine> find_engines(const RunnerHost& host) {
  std::vector<Engine> engines;
  for (Kind kind : {Kind::docker, Kind::podman}) {
    std::optional<std::string> tool = on_path(host.path, kind_name(kind));
    if (!tool) {
      std::vector<std::string> locations =
          kind == Kind::docker ? host.profile.docker_locations : host.profile.podman_locations;
      // An empty HOME names no directory; the lookup would become relative to wherever the
      // app happens to run.
      if (kind == Kind::docker && host.home && !host.home->empty() &&
          !host.profile.docker_home_location.empty()) {
        locations.push_back(without_trailing_slashes(*host.home) + "/" +
                            host.profile.docker_home_location);
      }
      tool = first_regular_file(locations);
    }
    if (tool) engines.push_back({*tool, kind});
  }
  return engines;
}

std::optional<std::string> probe_version(const RunnerHost& host, const Engine& engine) {
  Command command = engine_command(host, engine.path);
  command.arg("version").arg("--format").arg("{{.Server.Version}}");
  const auto output = run(command, host.limits.probe);
  if (!output || !output->success()) return std::nullopt;
  const std::string_view version = trim(output->stdout_text);
  if (version.empty() || version.size() > 63) return std::nullopt;
  return std::string(version);
}

std::optional<Detection> detect(const RunnerHost& host) {
  const std::vector<Engine> engines = find_engines(host);
  for (const Engine& engine : engines) {
    if (auto version = probe_version(host, engine)) return Detection{engine, std::move(version)};
  }
  if (engines.empty()) return std::nullopt;
  return Detection{engines.front(), std::nullopt};
}

Command engine_command(const RunnerHost& host, const std::string& tool_path) {
  Command command;
  command.program = tool_path;
  command.stdin_null = true;
  const std::string parent = std::filesystem::path(tool_path).parent_path().string();
  if (!parent.empty()) {
    std::vector<std::string> directories{parent};
    directories.insert(directories.end(), host.profile.search_prefix.begin(),
                       host.profile.search_prefix.end());
    bool joinable = true;
    std::string joined;
    for (const auto& directory : directories) {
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
