#include "runner_profile.h"

namespace murra::runner {

RunnerProfile macos_runner_profile() {
  RunnerProfile profile;
  profile.os = "macos";
  profile.docker_locations = {"/usr/local/bin/docker", "/opt/homebrew/bin/docker",
                              "/Applications/Docker.app/Contents/Resources/bin/docker"};
  profile.docker_home_location = ".docker/bin/docker";
  profile.podman_locations = {"/opt/podman/bin/podman", "/opt/homebrew/bin/podman",
                              "/usr/local/bin/podman"};
  profile.search_prefix = {"/usr/local/bin", "/opt/homebrew/bin"};
  profile.docker_start = {EngineStarter::Way::program, "/usr/bin/open", {"-a", "Docker"}, {}};
  profile.podman_start = {EngineStarter::Way::engine_tool, {}, {"machine", "start"}, {}};
  return profile;
}

RunnerProfile linux_runner_profile() {
  RunnerProfile profile;
  profile.os = "linux";
  profile.docker_locations = {"/usr/bin/docker", "/usr/local/bin/docker", "/snap/bin/docker"};
  // Where Docker's rootless install script puts the tool.
  profile.docker_home_location = "bin/docker";
  profile.podman_locations = {"/usr/bin/podman", "/usr/local/bin/podman"};
  profile.search_prefix = {"/usr/local/bin", "/usr/bin"};
  profile.docker_start = {EngineStarter::Way::linux_docker,
                          "/usr/bin/systemctl",
                          {"--user", "start", "docker-desktop"},
                          {}};
  profile.podman_start = {EngineStarter::Way::none,
                          {},
                          {},
                          "podman needs no machine on Linux; `podman version` did not answer, so "
                          "the podman installation itself needs a look"};
  profile.docker_desktop_markers = {"/usr/lib/systemd/user/docker-desktop.service",
                                    "/opt/docker-desktop"};
  profile.docker_socket = "/var/run/docker.sock";
  return profile;
}

RunnerProfile build_runner_profile() {
#if defined(__APPLE__)
  return macos_runner_profile();
#else
  return linux_runner_profile();
#endif
}

}  // namespace murra::runner
