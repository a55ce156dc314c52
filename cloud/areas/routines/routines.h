// Routines: tasks a bot does on its own on a schedule in the workspace's time zone. The record
// lives in the record store (kind "routine", announced as "routine.updated" and
// "routine.deleted"); its "nextRunAt" is indexed, so the scheduler on the shared ticker reads
// only what is due. A run posts a system message of kind "routine" in the routine's chat and
// queues the bot's reply; the reply's end sets "lastStatus" to "done" or "failed".
#pragma once

#include <cstdint>
#include <string>

#include "core/area.h"

namespace murra::cloud {

constexpr int kMaxRoutinesPerWorkspace = 500;

// Starts every routine run that is due at `nowMs` or skips it by the missed-run rule; answers
// how many started (the timer's work).
int runDueRoutines(Services& s, int64_t nowMs);
// Plans every enabled routine of the workspace afresh from now (its time zone changed) and
// announces each.
void replanRoutines(Services& s, const std::string& workspaceId);

}  // namespace murra::cloud
