/*
 * Fills the macOS runner profile with the usual docker and podman install paths, the search
 * prefixes and how each engine is started.
 */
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
  // Docker starts by opening its application with open -a.
  profile.dockerStart = {EngineStarter::Way::program, "/usr/bin/open", {"-a", "Docker"}, {}};
  // Podman starts its machine through the podman tool itself, with the arguments machine start.
  profile.podmanStart = {EngineStarter::Way::engineTool, {}, {"machine", "start"}, {}};
  return profile;
}

}  // namespace murra::runner
