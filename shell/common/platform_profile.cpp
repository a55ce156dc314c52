#include "platform_profile.h"

#include <sys/utsname.h>

namespace murra {

namespace {
// The processor's name as the kernel reports it ("x86_64", "aarch64"); the fallback is what
// this build was compiled for.
std::string machineName() {
  struct utsname info {};
  if (uname(&info) == 0 && info.machine[0] != '\0') return info.machine;
#if defined(__aarch64__)
  return "aarch64";
#else
  return "x86_64";
#endif
}
}  // namespace

PlatformProfile linuxProfile() { return {"linux", "linux", machineName()}; }

PlatformProfile macosProfile() { return {"macos", "darwin", machineName()}; }

PlatformProfile buildProfile() {
#if defined(__APPLE__)
  return macosProfile();
#else
  return linuxProfile();
#endif
}

}  // namespace murra
