// Facts that differ between the platforms the shell is built for. One profile is chosen
// at build time; tests may run the logic of either.
#pragma once

#include <string>
#include <string_view>

namespace murra {

struct PlatformProfile {
  std::string_view os;            // what the runner status reports: "linux" or "macos"
  std::string_view updateTarget;  // the {target} of the update endpoint: "linux" or "darwin"
  std::string arch;               // the {arch} of the update endpoint, e.g. "x86_64"
};

PlatformProfile linuxProfile();
PlatformProfile macosProfile();
// The profile of the platform this program was built for.
PlatformProfile buildProfile();

}  // namespace murra
