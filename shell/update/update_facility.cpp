/*
 * Turns update settings into a facility that checks for, fetches, verifies and installs releases.
 * create validates the settings once. check fetches the manifest under the manifest limits and
 * lets readManifest choose this platform's release. downloadAndInstall first locates the
 * installation, fetches the package under the package limits, verifies it with the key, and
 * requires the signed version to match the offer and be newer before installing. restart then
 * hands over to the installed version.
 */
#include "update_facility.h"

#include <cstdlib>

#include "http_fetch.h"
#include "minisign_verify.h"

namespace murra::update {

namespace fs = std::filesystem;

namespace {

// XDG_DATA_HOME counts only when it is absolute. Otherwise the folder goes under HOME, or is
// relative when HOME is unset.
fs::path defaultApplicationsDir() {
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (dataHome != nullptr && dataHome[0] == '/') return fs::path(dataHome) / "applications";
  const char* home = std::getenv("HOME");
  return fs::path(home != nullptr ? home : "") / ".local" / "share" / "applications";
}

bool isSuccess(long status) { return status >= 200 && status < 300; }

// True only when the trusted comment names a version that parses, equals the offered version by
// precedence and is newer than the running one. With 0.2.4 running, signed 0.3.0 and offered
// v0.3.0 pass; signed 0.1.0 fails both tests.
bool signedAs(std::string_view trustedComment, const std::string& offered,
              const SemanticVersion& current) {
  const auto text = signedVersion(trustedComment);
  if (!text) return false;
  const auto version = parseVersion(*text);
  const auto claimed = parseVersion(offered);
  return version && claimed && compareVersions(*version, *claimed) == 0 &&
         compareVersions(*version, current) > 0;
}

}  // namespace

Result<UpdateFacility, std::string> UpdateFacility::create(const UpdateSettings& settings) {
  using Answer = Result<UpdateFacility, std::string>;
  // The settings are checked in order, so an empty URL is reported before a bad key or version.
  if (settings.serviceBaseUrl.empty()) return fail("no update endpoint is configured");
  auto key = readSigningKey(settings.publicKey);
  if (!key) return fail(key.error());
  auto current = parseVersion(settings.currentVersion);
  if (!current) {
    return fail("the running version is not a semantic version: " + settings.currentVersion);
  }
  return Answer::ok(UpdateFacility(settings, key.value(), std::move(*current)));
}

std::string UpdateFacility::endpoint() const {
  return settings_.serviceBaseUrl + "/updates/" + std::string(settings_.profile.updateTarget) +
         "/" + settings_.profile.arch + "/" + settings_.currentVersion;
}

Result<std::optional<Release>, std::string> UpdateFacility::check() const {
  using Answer = Result<std::optional<Release>, std::string>;
  const FetchLimits limits{settings_.connectTimeout, settings_.manifestTimeout,
                           settings_.maxManifestBytes};
  const std::string address = endpoint();
  auto answer = httpGet(address, "application/json", settings_.userAgent, limits);
  if (!answer) return fail(answer.error());
  // 204 is tested before the general 2xx range, so it means no offer rather than an empty
  // manifest.
  if (answer.value().status == 204) return Answer::ok(std::nullopt);
  if (!isSuccess(answer.value().status)) {
    return fail("the update endpoint answered with status " +
                std::to_string(answer.value().status));
  }
  // Joins target and arch, for example linux and x86_64 into linux-x86_64, the key looked up in
  // the manifest's platforms.
  const std::string platformKey =
      std::string(settings_.profile.updateTarget) + "-" + settings_.profile.arch;
  return readManifest(answer.value().body, platformKey, current_);
}

Result<Installation, std::string> UpdateFacility::downloadAndInstall(const Release& release) const {
  const fs::path program =
      settings_.programPath.empty() ? fs::path("/proc/self/exe") : settings_.programPath;
  // Locating the installation first means a copy the updater does not manage is refused before any
  // package is fetched.
  auto installation = locateInstallation(program);
  if (!installation) return installation;

  const FetchLimits limits{settings_.connectTimeout, settings_.packageTimeout,
                           settings_.maxPackageBytes};
  auto package = httpGet(release.url, "application/octet-stream", settings_.userAgent, limits);
  if (!package) return fail(package.error());
  if (!isSuccess(package.value().status)) {
    return fail("the update download answered with status " +
                std::to_string(package.value().status));
  }
  // On success verifySignature answers the trusted comment, which signedAs reads for the version.
  const auto trusted = verifySignature(key_, release.signature, package.value().body);
  if (!trusted) return fail(trusted.error());
  // The signature vouches for the version, not the manifest: a package signed as another
  // version, or as one that is not newer than this program, is never installed.
  if (!signedAs(trusted.value(), release.version, current_)) {
    return fail(std::string(kInvalidVersion));
  }
  const fs::path applications =
      settings_.applicationsDir.empty() ? defaultApplicationsDir() : settings_.applicationsDir;
  if (auto problem =
          installPackage(installation.value(), release.version, package.value().body, applications);
      !problem) {
    return fail(problem.error());
  }
  return installation;
}

std::string UpdateFacility::restart(const Installation& installation) const {
  return restartIntoCurrent(installation);
}

}  // namespace murra::update
