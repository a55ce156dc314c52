// The update settings compiled into a build. The release public key is a build setting;
// nothing at run time can replace it.
#include <murra/build_settings.h>

#include "update_commands.h"

namespace murra {

UpdateSettings compiledUpdateSettings() {
  UpdateSettings settings;
  settings.serviceBaseUrl = std::string(build::kServiceBaseUrl);
  settings.currentVersion = std::string(build::kVersion);
  settings.profile = buildProfile();
  settings.publicKey = std::string(build::kUpdatePublicKey);
  settings.userAgent = "OrvexMurra/" + settings.currentVersion + " (" +
                       std::string(settings.profile.updateTarget) + "; " + settings.profile.arch +
                       ")";
  return settings;
}

}  // namespace murra
