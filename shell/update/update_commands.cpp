#include "update_commands.h"

namespace murra {

struct PendingUpdate {};

UpdateSettings compiled_update_settings() {
  UpdateSettings settings;
  settings.current_version = "0.2.4";
  settings.profile = build_profile();
  return settings;
}

UpdateCommands::UpdateCommands(UpdateSettings settings)
    : settings_(std::move(settings)), pending_(std::make_unique<PendingUpdate>()) {}
UpdateCommands::~UpdateCommands() = default;

CommandResult UpdateCommands::check() {
  return CommandResult::error(Json("updates are not available in this build yet"));
}
CommandResult UpdateCommands::install() {
  return CommandResult::error(Json("updates are not available in this build yet"));
}

void remove_superseded_version(const UpdateSettings&) {}

}  // namespace murra
