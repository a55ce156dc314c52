#include "platform_profile.h"

#include <sys/utsname.h>

namespace murra {

namespace {
// The processor's name as the kernel reports it ("x86_64", "aarch64"); the fallback is what
// this build was compiled for.
std::string machine_name() {
  struct utsname info {};
  if (uname(&info) == 0 && info.machine[0] != '\0') return info.machine;
#if defined(__aarch64__)
  return "aarch64";
#else
  return "x86_64";
#endif
}
}  // namespace

PlatformProfile linux_profile() { return {"linux", "linux", machine_name()}; }

PlatformProfile macos_profile() { return {"macos", "darwin", machine_name()}; }

PlatformProfile build_profile() {
#if defined(__APPLE__)
  return macos_profile();
#else
  return linux_profile();
#endif
}

}  // namespace murra
