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

// Each defined in platform/<os>/platform_profile.cpp; both are built so tests can use either.
PlatformProfile linuxProfile();
PlatformProfile macosProfile();
// The processor's name as the kernel reports it ("x86_64", "aarch64"); the fallback is what
// this build was compiled for.
std::string machineName();
// The profile of the platform this program was built for.
PlatformProfile buildProfile();

}  // namespace murra
