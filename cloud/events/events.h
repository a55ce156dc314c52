// The catalogue of live events, one constructor per event type the client applies. Areas build
// every event here, so its shape is written once.
#pragma once

#include <string>
#include <vector>

#include "http/http_types.h"

namespace murra::cloud::events {

Json messageCreated(const Json& message);
Json messageUpdated(const Json& message);
// A piece of a bot's answer as it streams in, then the whole text once it is done.
Json messageDelta(const std::string& messageId, const std::string& text);
Json messageDone(const std::string& messageId, const std::string& text);

Json botStatus(const std::string& botId, const std::string& status);
Json botUpdated(const Json& bot);
Json botDeleted(const std::string& botId, const std::vector<std::string>& chatIds);

Json chatCreated(const Json& chat);
Json chatUpdated(const Json& chat);
Json chatDeleted(const std::string& chatId);

Json callUpdated(const Json& call);
Json routineUpdated(const Json& routine);
Json routineDeleted(const std::string& routineId);
Json computerUpdated(const Json& computer);
Json computerDeleted(const std::string& computerId);
Json computerOutput(const std::string& computerId, const std::string& jobId,
                    const std::string& stream, const std::string& data);
Json browserFrame(const std::string& computerId, const Json& frame);
Json browserControl(const std::string& computerId, const Json& control);

// The client reloads what these name.
Json vaultChanged();
Json spendChanged();
Json creditChanged();
Json memoryChanged(const std::string& botId);
Json followupChanged(const std::string& botId);
// The client loads the whole workspace again (membership, settings, keys).
Json refresh();

}  // namespace murra::cloud::events
