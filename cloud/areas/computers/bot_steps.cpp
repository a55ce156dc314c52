/*
 * Builds the bilingual texts of a bot's step list and keeps the reply's one "steps" message
 * current. putStep reads the message whose id the tool context holds, adds or replaces a step, and
 * stores it through the chat store, making the message on first use.
 */
#include "areas/computers/bot_steps.h"

#include <cstdio>

#include "areas/chats/chat_store.h"
#include "areas/records/records.h"

namespace murra::cloud {

Json durationText(int64_t ms) {
  char de[32];
  char en[32];
  // Tenths are cut, not rounded: 1530 ms gives "1,5 s" and "1.5 s".
  std::snprintf(de, sizeof de, "%lld,%lld s", static_cast<long long>(ms / 1000),
                static_cast<long long>(ms % 1000 / 100));
  std::snprintf(en, sizeof en, "%lld.%lld s", static_cast<long long>(ms / 1000),
                static_cast<long long>(ms % 1000 / 100));
  return {{"de", de}, {"en", en}};
}

Json joined(const Json& a, const std::string& de, const std::string& en) {
  return {{"de", a["de"].get<std::string>() + " · " + de},
          {"en", a["en"].get<std::string>() + " · " + en}};
}

std::size_t putStep(const ToolContext& c, std::optional<std::size_t> index, const Json& step) {
  // A reference, so the id of a newly made message stays in the context for the reply's later
  // calls.
  std::string& id = *c.stepsMessageId;
  std::optional<Json> message;
  if (!id.empty()) message = getRecord(c.s, c.workspaceId, "message", id);
  if (!message || !message->is_object()) {
    Json created = appendMessage(c.s, c.workspaceId,
                                 {{"chatId", c.chat.value("id", "")},
                                  {"author", c.bot.value("id", "")},
                                  {"kind", "steps"},
                                  {"steps", Json::array({step})}});
    id = created.value("id", "");
    return 0;
  }
  Json& steps = (*message)["steps"];
  if (!steps.is_array()) steps = Json::array();
  // An index past the end appends instead: with two steps and index 5 the step lands at 2, and 2
  // is answered.
  std::size_t at = index.value_or(steps.size());
  if (at < steps.size()) {
    steps[at] = step;
  } else {
    at = steps.size();
    steps.push_back(step);
  }
  updateMessage(c.s, c.workspaceId, *message);
  return at;
}

}  // namespace murra::cloud
