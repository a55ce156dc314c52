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
  bool with_lock(Change&& change) {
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

CommandResult text_error(const std::string& text) { return CommandResult::error(Json(text)); }

}  // namespace

UpdateCommands::UpdateCommands(UpdateSettings settings)
    : settings_(std::move(settings)), pending_(std::make_unique<PendingUpdate>()) {
  // This program runs, so the version an update replaced is no longer needed. Removing it
  // happens beside start-up rather than in its way.
  try {
    std::thread([settings = settings_] {
      try {
        remove_superseded_version(settings);
      } catch (...) {
      }
    }).detach();
  } catch (...) {
  }
}

UpdateCommands::~UpdateCommands() = default;

CommandResult UpdateCommands::check() {
  auto facility = UpdateFacility::create(settings_);
  if (!facility) return text_error(facility.error());
  auto found = facility.value().check();
  if (!found) return text_error(found.error());

  Json answer = nullptr;
  if (const std::optional<Release>& release = found.value()) {
    answer = Json::object();
    answer["version"] = release->version;
    answer["notes"] = release->notes ? Json(*release->notes) : Json(nullptr);
  }
  // Also a check that finds nothing replaces what an earlier one found.
  const bool stored = pending_->with_lock(
      [&](std::optional<Release>& update) { update = std::move(found.value()); });
  if (!stored) return text_error(kStateUnavailable);
  return CommandResult::ok(std::move(answer));
}

CommandResult UpdateCommands::install() {
  std::optional<Release> taken;
  const bool read = pending_->with_lock([&](std::optional<Release>& update) {
    taken = std::move(update);
    update.reset();
  });
  if (!read) return text_error(kStateUnavailable);
  if (!taken) return text_error(kNothingWaiting);

  auto facility = UpdateFacility::create(settings_);
  if (!facility) return text_error(facility.error());
  auto installation = facility.value().download_and_install(*taken);
  if (!installation) return text_error(installation.error());
  return text_error(facility.value().restart(installation.value()));
}

void remove_superseded_version(const UpdateSettings& settings) {
  const std::filesystem::path program = settings.program_path.empty()
                                            ? std::filesystem::path("/proc/self/exe")
                                            : settings.program_path;
  auto installation = update::locate_installation(program);
  if (installation) update::remove_superseded(installation.value());
}

}  // namespace murra
