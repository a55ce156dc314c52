// The update settings compiled into a build. The release public key is a build setting;
// nothing at run time can replace it (only a test build under automation moves the endpoint).
#include <murra/build_settings.h>

#include "test_hooks.h"
#include "update_commands.h"

namespace murra {

UpdateSettings compiledUpdateSettings() {
  UpdateSettings settings;
  settings.serviceBaseUrl = std::string(serviceBaseUrl());
  settings.currentVersion = std::string(build::kVersion);
  settings.profile = buildProfile();
  settings.publicKey = std::string(build::kUpdatePublicKey);
  settings.userAgent = "OrvexMurra/" + settings.currentVersion + " (" +
                       std::string(settings.profile.updateTarget) + "; " + settings.profile.arch +
                       ")";
  return settings;
}

}  // namespace murra
