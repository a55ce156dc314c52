/*
 * Reads the running processor's name through uname and returns the profile of the platform chosen
 * at compile time.
 */
#include "platform_profile.h"

#include <sys/utsname.h>

namespace murra {

std::string machineName() {
  struct utsname info {};
  if (uname(&info) == 0 && info.machine[0] != '\0') return info.machine;
#if defined(__aarch64__)
  return "aarch64";
#else
  return "x86_64";
#endif
}

PlatformProfile buildProfile() {
#if defined(__APPLE__)
  return macosProfile();
#else
  return linuxProfile();
#endif
}

}  // namespace murra
