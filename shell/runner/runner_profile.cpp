#include "runner_profile.h"

namespace murra::runner {

RunnerProfile macosRunnerProfile() {
  RunnerProfile profile;
  profile.os = "macos";
  profile.dockerLocations = {"/usr/local/bin/docker", "/opt/homebrew/bin/docker",
                             "/Applications/Docker.app/Contents/Resources/bin/docker"};
  profile.dockerHomeLocation = ".docker/bin/docker";
  profile.podmanLocations = {"/opt/podman/bin/podman", "/opt/homebrew/bin/podman",
                             "/usr/local/bin/podman"};
  profile.searchPrefix = {"/usr/local/bin", "/opt/homebrew/bin"};
  profile.dockerStart = {EngineStarter::Way::program, "/usr/bin/open", {"-a", "Docker"}, {}};
  profile.podmanStart = {EngineStarter::Way::engineTool, {}, {"machine", "start"}, {}};
  return profile;
}

RunnerProfile linuxRunnerProfile() {
  RunnerProfile profile;
  profile.os = "linux";
  profile.dockerLocations = {"/usr/bin/docker", "/usr/local/bin/docker", "/snap/bin/docker"};
  // Where Docker's rootless install script puts the tool.
  profile.dockerHomeLocation = "bin/docker";
  profile.podmanLocations = {"/usr/bin/podman", "/usr/local/bin/podman"};
  profile.searchPrefix = {"/usr/local/bin", "/usr/bin"};
  profile.dockerStart = {EngineStarter::Way::linuxDocker,
                         "/usr/bin/systemctl",
                         {"--user", "start", "docker-desktop"},
                         {}};
  profile.podmanStart = {EngineStarter::Way::none,
                         {},
                         {},
                         "podman needs no machine on Linux; `podman version` did not answer, so "
                         "the podman installation itself needs a look"};
  profile.dockerDesktopMarkers = {"/usr/lib/systemd/user/docker-desktop.service",
                                  "/opt/docker-desktop"};
  profile.dockerSocket = "/var/run/docker.sock";
  return profile;
}

RunnerProfile withEngineDir(RunnerProfile profile, const std::filesystem::path& folder) {
  profile.dockerLocations = {(folder / "docker").string()};
  profile.podmanLocations = {(folder / "podman").string()};
  profile.dockerDesktopMarkers = {(folder / "docker-desktop").string()};
  profile.dockerSocket = (folder / "docker.sock").string();
  return profile;
}

RunnerProfile buildRunnerProfile() {
#if defined(__APPLE__)
  return macosRunnerProfile();
#else
  return linuxRunnerProfile();
#endif
}

}  // namespace murra::runner
