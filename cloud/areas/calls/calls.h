// Phone calls as people see them. A call's transcript goes only to the people in the call's
// chat (those who see that chat); everyone else, and everyone for a call without a chat, gets
// the record with hasTranscript false and an empty transcript.
#pragma once

#include <string>

#include "core/area.h"

namespace murra::cloud {

// The call as `personId` may see it.
Json callFor(Services& s, const std::string& workspaceId, const Json& call,
             const std::string& personId);
// Announces "call.updated": the whole record to the people in its chat, without the transcript
// to everyone else.
void announceCall(Services& s, const std::string& workspaceId, const Json& call);

}  // namespace murra::cloud
