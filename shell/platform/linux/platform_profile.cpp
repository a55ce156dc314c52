/*
 * Builds the Linux platform profile from two fixed names and machineName().
 */
#include "platform_profile.h"

namespace murra {

PlatformProfile linuxProfile() { return {"linux", "linux", machineName()}; }

}  // namespace murra
