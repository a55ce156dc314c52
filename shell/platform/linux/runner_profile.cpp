/*
 * Fills the Linux runner profile: where docker and podman may be installed, the directories added
 * to the tool search, how each engine is started, and the paths and socket that mark a Docker
 * setup.
 */
#include "runner_profile.h"

namespace murra::runner {

RunnerProfile linuxRunnerProfile() {
  RunnerProfile profile;
  profile.os = "linux";
  profile.dockerLocations = {"/usr/bin/docker", "/usr/local/bin/docker", "/snap/bin/docker"};
  // Where Docker's rootless install script puts the tool.
  profile.dockerHomeLocation = "bin/docker";
  profile.podmanLocations = {"/usr/bin/podman", "/usr/local/bin/podman"};
  // Rootful podman runs its network helpers (netavark, iptables) from the sbin directories.
  profile.searchPrefix = {"/usr/local/bin", "/usr/bin", "/usr/sbin", "/sbin"};
  // Docker is started as the docker-desktop systemd user service through systemctl, with no
  // message attached.
  profile.dockerStart = {EngineStarter::Way::linuxDocker,
                         "/usr/bin/systemctl",
                         {"--user", "start", "docker-desktop"},
                         {}};
  // Way::none carries no program or arguments, only the text explaining why podman cannot be
  // started here.
  profile.podmanStart = {EngineStarter::Way::none,
                         {},
                         {},
                         "podman needs no machine on Linux; `podman version` did not answer, so "
                         "the podman installation itself needs a look"};
  // The Docker Desktop user unit file and install folder.
  profile.dockerDesktopMarkers = {"/usr/lib/systemd/user/docker-desktop.service",
                                  "/opt/docker-desktop"};
  profile.dockerSocket = "/var/run/docker.sock";
  return profile;
}

}  // namespace murra::runner
