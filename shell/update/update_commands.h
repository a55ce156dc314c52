// The update commands of the shell: `update_check` asks the update endpoint for a newer
// signed release and remembers it in `Pending`; `update_install` downloads, verifies,
// installs and restarts. Both block on network work, so the shell runs them on its pool for
// blocking work.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "../common/command.h"
#include "../common/platform_profile.h"

namespace murra {

struct UpdateSettings {
  std::string
      serviceBaseUrl;  // the endpoint is this followed by /updates/{target}/{arch}/{version}
  std::string currentVersion;  // the running program's version, "0.2.4"
  PlatformProfile profile;     // gives {target} and {arch}
  std::string publicKey;       // base64 of the two-line minisign public-key text
  std::string userAgent;

  std::chrono::seconds connectTimeout{15};
  std::chrono::seconds manifestTimeout{30};
  std::chrono::seconds packageTimeout{900};
  std::size_t maxManifestBytes = 256 * 1024;
  std::size_t maxPackageBytes = std::size_t{512} * 1024 * 1024;

  // The running program; empty means this process's own executable. A self-updating
  // installation keeps it at <root>/versions/<version>/bin/orvex-murra with <root>/current
  // linking to the version folder.
  std::filesystem::path programPath;
  // Where the desktop entry for <root>/current goes; empty means the user's
  // $XDG_DATA_HOME/applications (or ~/.local/share/applications).
  std::filesystem::path applicationsDir;
};

// The settings compiled into this build: the service base URL and the release public key are
// build settings; nothing at run time can replace the key.
UpdateSettings compiledUpdateSettings();

struct PendingUpdate;

class UpdateCommands {
 public:
  // Also removes, in the background, the version folder that an update to this program
  // replaced.
  explicit UpdateCommands(UpdateSettings settings);
  ~UpdateCommands();
  UpdateCommands(const UpdateCommands&) = delete;
  UpdateCommands& operator=(const UpdateCommands&) = delete;

  // null, or {"version", "notes"}; fails with a string.
  CommandResult check();
  // On success the program is replaced by the installed version and this never returns;
  // fails with a string.
  CommandResult install();

 private:
  UpdateSettings settings_;
  std::unique_ptr<PendingUpdate> pending_;
};

// The update part of the command table: `update_check` and `update_install` over `updates`,
// both on the blocking pool.
CommandTable updateCommandTable(std::shared_ptr<UpdateCommands> updates);

// Removes the version folder that an update replaced, now that the new version runs.
// Failures are ignored.
void removeSupersededVersion(const UpdateSettings& settings);

}  // namespace murra
