#include "update_facility.h"

#include <cstdlib>

#include "http_fetch.h"
#include "minisign_verify.h"

namespace murra::update {

namespace fs = std::filesystem;

namespace {

fs::path default_applications_dir() {
  const char* data_home = std::getenv("XDG_DATA_HOME");
  if (data_home != nullptr && data_home[0] == '/') return fs::path(data_home) / "applications";
  const char* home = std::getenv("HOME");
  return fs::path(home != nullptr ? home : "") / ".local" / "share" / "applications";
}

bool is_success(long status) { return status >= 200 && status < 300; }

}  // namespace

Outcome<UpdateFacility> UpdateFacility::create(const UpdateSettings& settings) {
  using Result = Outcome<UpdateFacility>;
  if (settings.service_base_url.empty()) return Result::failure("no update endpoint is configured");
  auto key = read_signing_key(settings.public_key);
  if (!key) return Result::failure(key.error());
  auto current = parse_version(settings.current_version);
  if (!current) {
    return Result::failure("the running version is not a semantic version: " +
                           settings.current_version);
  }
  return Result::success(UpdateFacility(settings, key.value(), std::move(*current)));
}

std::string UpdateFacility::endpoint() const {
  std::string base = settings_.service_base_url;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + "/updates/" + std::string(settings_.profile.update_target) + "/" +
         settings_.profile.arch + "/" + settings_.current_version;
}

Outcome<std::optional<Release>> UpdateFacility::check() const {
  using Result = Outcome<std::optional<Release>>;
  const FetchLimits limits{settings_.connect_timeout, settings_.manifest_timeout,
                           settings_.max_manifest_bytes};
  const std::string address = endpoint();
  auto answer = http_get(address, "application/json", settings_.user_agent, limits);
  if (!answer) return Result::failure(answer.error());
  if (answer.value().status == 204) return Result::success(std::nullopt);
  if (!is_success(answer.value().status)) {
    return Result::failure("the update endpoint answered with status " +
                           std::to_string(answer.value().status));
  }
  const std::string platform_key =
      std::string(settings_.profile.update_target) + "-" + settings_.profile.arch;
  return read_manifest(answer.value().body, platform_key, current_);
}

Outcome<Installation> UpdateFacility::download_and_install(const Release& release) const {
  using Result = Outcome<Installation>;
  const fs::path program =
      settings_.program_path.empty() ? fs::path("/proc/self/exe") : settings_.program_path;
  auto installation = locate_installation(program);
  if (!installation) return installation;

  const FetchLimits limits{settings_.connect_timeout, settings_.package_timeout,
                           settings_.max_package_bytes};
  auto package = http_get(release.url, "application/octet-stream", settings_.user_agent, limits);
  if (!package) return Result::failure(package.error());
  if (!is_success(package.value().status)) {
    return Result::failure("the update download answered with status " +
                           std::to_string(package.value().status));
  }
  if (auto problem = verify_signature(key_, release.signature, package.value().body)) {
    return Result::failure(*problem);
  }
  const fs::path applications =
      settings_.applications_dir.empty() ? default_applications_dir() : settings_.applications_dir;
  if (auto problem = install_package(installation.value(), release.version, package.value().body,
                                     applications)) {
    return Result::failure(*problem);
  }
  return installation;
}

std::string UpdateFacility::restart(const Installation& installation) const {
  return restart_into_current(installation);
}

}  // namespace murra::update
