#include "update_commands.h"

#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "update_facility.h"

namespace murra {

using update::Release;
using update::UpdateFacility;

// The update the last check found, under its mutex. A holder that fails while holding it
// marks the state unavailable, as its value may be half written.
struct PendingUpdate {
  std::mutex mutex;
  bool unavailable = false;
  std::optional<Release> update;

  // Runs `change` on the stored value under the lock; false when the state is unavailable.
  template <class Change>
  bool withLock(Change&& change) {
    std::lock_guard lock(mutex);
    if (unavailable) return false;
    try {
      change(update);
    } catch (...) {
      unavailable = true;
      return false;
    }
    return true;
  }
};

namespace {

constexpr const char* kStateUnavailable = "update state is unavailable";
constexpr const char* kNothingWaiting = "no update is waiting";

CommandResult textError(const std::string& text) { return CommandResult::fail(Json(text)); }

}  // namespace

UpdateCommands::UpdateCommands(UpdateSettings settings)
    : settings_(std::move(settings)), pending_(std::make_unique<PendingUpdate>()) {
  // This program runs, so the version an update replaced is no longer needed. Removing it
  // happens beside start-up rather than in its way.
  try {
    std::thread([settings = settings_] {
      try {
        removeSupersededVersion(settings);
      } catch (...) {
      }
    }).detach();
  } catch (...) {
  }
}

UpdateCommands::~UpdateCommands() = default;

CommandResult UpdateCommands::check() {
  auto facility = UpdateFacility::create(settings_);
  if (!facility) return textError(facility.error());
  auto found = facility.value().check();
  if (!found) return textError(found.error());

  Json answer = nullptr;
  if (const std::optional<Release>& release = found.value()) {
    answer = Json::object();
    answer["version"] = release->version;
    answer["notes"] = release->notes ? Json(*release->notes) : Json(nullptr);
  }
  // Also a check that finds nothing replaces what an earlier one found.
  const bool stored = pending_->withLock(
      [&](std::optional<Release>& update) { update = std::move(found.value()); });
  if (!stored) return textError(kStateUnavailable);
  return CommandResult::ok(std::move(answer));
}

CommandResult UpdateCommands::install() {
  std::optional<Release> taken;
  const bool read = pending_->withLock([&](std::optional<Release>& update) {
    taken = std::move(update);
    update.reset();
  });
  if (!read) return textError(kStateUnavailable);
  if (!taken) return textError(kNothingWaiting);

  auto facility = UpdateFacility::create(settings_);
  if (!facility) return textError(facility.error());
  auto installation = facility.value().downloadAndInstall(*taken);
  if (!installation) return textError(installation.error());
  return textError(facility.value().restart(installation.value()));
}

CommandTable updateCommandTable(std::shared_ptr<UpdateCommands> updates) {
  const auto asText = [](const std::string& reason) { return commandError(reason); };
  return {
      {"update_check", CommandSpec::Runs::onBlockingPool,
       [updates](const CommandServices&, const Json&) { return updates->check(); }, asText},
      {"update_install", CommandSpec::Runs::onBlockingPool,
       [updates](const CommandServices&, const Json&) { return updates->install(); }, asText},
  };
}

void removeSupersededVersion(const UpdateSettings& settings) {
  const std::filesystem::path program =
      settings.programPath.empty() ? std::filesystem::path("/proc/self/exe") : settings.programPath;
  auto installation = update::locateInstallation(program);
  if (installation) update::removeSuperseded(installation.value());
}

}  // namespace murra
