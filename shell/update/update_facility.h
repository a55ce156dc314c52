// The update facility: checks the endpoint for a newer signed release, downloads and
// installs it, and restarts into it. The commands hold no network or file logic themselves.
#pragma once

#include <optional>
#include <string>

#include "../common/result.h"
#include "minisign_verify.h"
#include "release_manifest.h"
#include "self_install.h"
#include "update_commands.h"

namespace murra::update {

// The install's refusal of a package whose signed version is missing, differs from the
// manifest's or is not newer than the running one.
inline constexpr std::string_view kInvalidVersion = "invalid_version";

class UpdateFacility {
 public:
  // Fails when the settings are unusable (no base URL, an unreadable key or version).
  static Result<UpdateFacility, std::string> create(const UpdateSettings& settings);

  // The endpoint address for this build: base URL + /updates/{target}/{arch}/{version}.
  std::string endpoint() const;
  // Nothing on 204 or when the offered version is not newer; fails on network errors,
  // unsuccessful statuses and unreadable manifests.
  Result<std::optional<Release>, std::string> check() const;
  // Downloads the package, verifies its signature against the configured key and installs
  // it; answers the installation to restart.
  Result<Installation, std::string> downloadAndInstall(const Release& release) const;
  // Replaces this process with the installed version; answers only on failure.
  std::string restart(const Installation& installation) const;

 private:
  UpdateFacility(UpdateSettings settings, SigningKey key, SemanticVersion current)
      : settings_(std::move(settings)), key_(key), current_(std::move(current)) {}
  UpdateSettings settings_;
  SigningKey key_;
  SemanticVersion current_;
};

}  // namespace murra::update
