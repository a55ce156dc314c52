/*
 * Picks the profile for the platform being built and moves a profile's fixed tool locations into a
 * test folder.
 */
#include "runner_profile.h"

namespace murra::runner {

// HOME's docker location, the search prefix and both starters are left as they were; each list
// becomes a single entry inside `folder`.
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
