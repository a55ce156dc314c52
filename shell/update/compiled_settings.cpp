// The update settings compiled into a build. The release public key comes from the build
// setting MURRA_UPDATE_PUBLIC_KEY; nothing at run time can replace it.
#include "update_commands.h"

#ifndef MURRA_UPDATE_PUBLIC_KEY
#error "MURRA_UPDATE_PUBLIC_KEY must be defined by the build"
#endif
#ifndef MURRA_SERVICE_BASE_URL
#error "MURRA_SERVICE_BASE_URL must be defined by the build"
#endif

namespace murra {

UpdateSettings compiled_update_settings() {
  UpdateSettings settings;
  settings.service_base_url = MURRA_SERVICE_BASE_URL;
  settings.current_version = "0.2.4";
  settings.profile = build_profile();
  settings.public_key = MURRA_UPDATE_PUBLIC_KEY;
  settings.user_agent = "OrvexMurra/" + settings.current_version + " (" +
                        std::string(settings.profile.update_target) + "; " + settings.profile.arch +
                        ")";
  return settings;
}

}  // namespace murra
