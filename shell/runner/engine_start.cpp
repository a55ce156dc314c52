#include "engine_start.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "process.h"

namespace murra::runner {

namespace {
bool exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

Failure start_failed(std::string detail) { return Failure{"start_failed", std::move(detail)}; }

std::optional<Failure> launch(const Command& command) {
  if (auto error = launch_detached(command)) return start_failed(*error);
  return std::nullopt;
}

// Docker on Linux: Docker Desktop runs as a user service the app may start; the system
// daemon needs administrator rights, so the detail explains what the person can do.
std::optional<Failure> start_linux_docker(const RunnerHost& host, const EngineStarter& starter) {
  for (const auto& marker : host.profile.docker_desktop_markers) {
    if (!exists(marker)) continue;
    Command command;
    command.program = starter.program;
    command.args = starter.args;
    command.streams = Streams::null_device;
    return launch(command);
  }
  const auto socket_path = docker_socket_path(host);
  if (!socket_path) {
    return start_failed("the Docker daemon at " + host.docker_host.value_or("") +
                        " does not answer, and the app cannot start a daemon there");
  }
  switch (probe_daemon_socket(*socket_path)) {
    case DaemonSocket::denied:
      return start_failed("the Docker daemon is running, but this user may not use its socket " +
                          *socket_path + "; add the user to the group docker and sign in again");
    case DaemonSocket::answering:
      return start_failed("the Docker daemon at " + *socket_path +
                          " accepts connections but did not answer in time; try again shortly");
    case DaemonSocket::stopped:
      break;
  }
  return start_failed(
      "the Docker daemon is not running, and starting it needs administrator "
      "rights (for example: sudo systemctl start docker)");
}
}  // namespace

DaemonSocket probe_daemon_socket(const std::string& socket_path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (socket_path.size() >= sizeof address.sun_path) return DaemonSocket::stopped;
  std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return DaemonSocket::stopped;
  UniqueFd socket(fd);
  if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    return DaemonSocket::answering;
  }
  return errno == EACCES || errno == EPERM ? DaemonSocket::denied : DaemonSocket::stopped;
}

std::optional<std::string> docker_socket_path(const RunnerHost& host) {
  if (host.docker_host && !host.docker_host->empty()) {
    constexpr std::string_view unix_scheme = "unix://";
    if (!host.docker_host->starts_with(unix_scheme)) return std::nullopt;
    return host.docker_host->substr(unix_scheme.size());
  }
  return host.profile.docker_socket;
}

std::optional<Failure> launch_engine_start(const RunnerHost& host, const Engine& engine) {
  const EngineStarter& starter =
      engine.kind == Kind::docker ? host.profile.docker_start : host.profile.podman_start;
  switch (starter.way) {
    case EngineStarter::Way::engine_tool: {
      Command command = engine_command(host, engine.path);
      command.args = starter.args;
      command.streams = Streams::null_device;
      return launch(command);
    }
    case EngineStarter::Way::program: {
      Command command;
      command.program = starter.program;
      command.args = starter.args;
      command.streams = Streams::inherit;
      command.stdin_null = false;
      return launch(command);
    }
    case EngineStarter::Way::linux_docker:
      return start_linux_docker(host, starter);
    case EngineStarter::Way::none:
      break;
  }
  return start_failed(starter.reason);
}

}  // namespace murra::runner
