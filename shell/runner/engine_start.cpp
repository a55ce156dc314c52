/*
 * Starts a found but stopped engine as the profile's EngineStarter for its kind says: by running
 * the engine tool, by running a separate program, or, for Linux docker, by launching the desktop
 * starter or explaining why the daemon cannot be started. Every failure is "start_failed", and its
 * detail tells the person what happened. The Linux path looks for desktop markers first, then
 * takes the socket from DOCKER_HOST or the profile and tries a plain connect to it.
 */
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

Failed<Failure> startFailed(std::string detail) {
  return fail(Failure{"start_failed", std::move(detail)});
}

Result<void, Failure> launch(const Command& command) {
  // launchDetached yields an error text on failure and nothing on success; that text becomes the
  // failure detail.
  if (auto error = launchDetached(command)) return startFailed(*error);
  return {};
}

// Docker on Linux: Docker Desktop runs as a user service the app may start; the system
// daemon needs administrator rights, so the detail explains what the person can do.
Result<void, Failure> startLinuxDocker(const RunnerHost& host, const EngineStarter& starter) {
  // The first marker that exists decides it: the starter program is launched with its streams on
  // the null device, and the remaining markers are not looked at.
  for (const auto& marker : host.profile.dockerDesktopMarkers) {
    if (!exists(marker)) continue;
    Command command;
    command.program = starter.program;
    command.args = starter.args;
    command.streams = Streams::nullDevice;
    return launch(command);
  }
  const auto socketPath = dockerSocketPath(host);
  if (!socketPath) {
    return startFailed("the Docker daemon at " + host.dockerHost.value_or("") +
                       " does not answer, and the app cannot start a daemon there");
  }
  // When startEngine calls this, the version probe has already failed, so "answering" means the
  // socket accepts connections but the server gave no version.
  switch (probeDaemonSocket(*socketPath)) {
    case DaemonSocket::denied:
      return startFailed("the Docker daemon is running, but this user may not use its socket " +
                         *socketPath + "; add the user to the group docker and sign in again");
    case DaemonSocket::answering:
      return startFailed("the Docker daemon at " + *socketPath +
                         " accepts connections but did not answer in time; try again shortly");
    case DaemonSocket::stopped:
      break;
  }
  return startFailed(
      "the Docker daemon is not running, and starting it needs administrator "
      "rights (for example: sudo systemctl start docker)");
}
}  // namespace

DaemonSocket probeDaemonSocket(const std::string& socketPath) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path must hold the path and its terminating NUL; a path that does not fit counts as
  // stopped rather than being cut.
  if (socketPath.size() >= sizeof address.sun_path) return DaemonSocket::stopped;
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  // SOCK_CLOEXEC keeps the descriptor out of any program launched while it is open.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return DaemonSocket::stopped;
  UniqueFd socket(fd);
  if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    return DaemonSocket::answering;
  }
  // A permission error means a socket exists that this user may not use; any other error, such as
  // a missing file or a refused connection, counts as stopped.
  return errno == EACCES || errno == EPERM ? DaemonSocket::denied : DaemonSocket::stopped;
}

std::optional<std::string> dockerSocketPath(const RunnerHost& host) {
  // An empty DOCKER_HOST counts as unset and falls back to the profile's socket.
  if (host.dockerHost && !host.dockerHost->empty()) {
    constexpr std::string_view unixScheme = "unix://";
    if (!host.dockerHost->starts_with(unixScheme)) return std::nullopt;
    return host.dockerHost->substr(unixScheme.size());
  }
  return host.profile.dockerSocket;
}

Result<void, Failure> launchEngineStart(const RunnerHost& host, const Engine& engine) {
  const EngineStarter& starter =
      engine.kind == Kind::docker ? host.profile.dockerStart : host.profile.podmanStart;
  switch (starter.way) {
    case EngineStarter::Way::engineTool: {
      Command command = engineCommand(host, engine.path);
      // engineCommand prepares the tool's PATH, and the starter's arguments replace any it had.
      command.args = starter.args;
      command.streams = Streams::nullDevice;
      return launch(command);
    }
    case EngineStarter::Way::program: {
      Command command;
      command.program = starter.program;
      command.args = starter.args;
      // A separate program keeps the app's streams and standard input, whereas the engine tool
      // above sends its output to the null device.
      command.streams = Streams::inherit;
      command.stdinNull = false;
      return launch(command);
    }
    case EngineStarter::Way::linuxDocker:
      return startLinuxDocker(host, starter);
    case EngineStarter::Way::none:
      break;
  }
  // The way none fails, with the profile's reason as the detail.
  return startFailed(starter.reason);
}

}  // namespace murra::runner
