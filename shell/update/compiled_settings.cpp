// The update settings compiled into a build. The release public key is a build setting; at run
// time only a test build under automation may replace it (test_hooks.h).
#include <murra/build_settings.h>

#include "program_version.h"
#include "test_hooks.h"
#include "update_commands.h"

namespace murra {

UpdateSettings compiledUpdateSettings() {
  UpdateSettings settings;
  settings.serviceBaseUrl = std::string(serviceBaseUrl());
  settings.currentVersion = std::string(kProgramVersion);
  settings.profile = buildProfile();
  settings.publicKey = testHooks().updatePublicKey.value_or(std::string(build::kUpdatePublicKey));
  settings.userAgent = "OrvexMurra/" + settings.currentVersion + " (" +
                       std::string(settings.profile.updateTarget) + "; " + settings.profile.arch +
                       ")";
  return settings;
}

}  // namespace murra
