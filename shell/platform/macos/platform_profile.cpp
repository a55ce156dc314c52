/*
 * Builds the macOS platform profile from "macos", "darwin" and machineName().
 */
#include "platform_profile.h"

namespace murra {

PlatformProfile macosProfile() { return {"macos", "darwin", machineName()}; }

}  // namespace murra
