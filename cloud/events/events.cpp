/*
 * Builds each live event as a JSON object whose "type" string names the event for the client. A
 * change to a record carries the whole record under a field named after its kind. A deletion or
 * signal carries only ids, or nothing more than its type.
 */
#include "events/events.h"

namespace murra::cloud::events {

namespace {

// For example carrying("chat.created", "chat", c) gives {"type": "chat.created", "chat": c}.
Json carrying(const char* type, const char* field, const Json& record) {
  return {{"type", type}, {field, record}};
}

}  // namespace

Json messageCreated(const Json& message) { return carrying("message.created", "message", message); }
Json messageUpdated(const Json& message) { return carrying("message.updated", "message", message); }
// A delta carries only the new piece of text. Done carries the full text, so a client that missed
// deltas still ends with the whole answer.
Json messageDelta(const std::string& messageId, const std::string& text) {
  return {{"type", "message.delta"}, {"id", messageId}, {"text", text}};
}
Json messageDone(const std::string& messageId, const std::string& text) {
  return {{"type", "message.done"}, {"id", messageId}, {"text", text}};
}

Json botStatus(const std::string& botId, const std::string& status) {
  return {{"type", "bot.status"}, {"botId", botId}, {"status", status}};
}
Json botUpdated(const Json& bot) { return carrying("bot.updated", "bot", bot); }
// The chat ids become a JSON array, so one event tells the client each chat that changed along
// with the bot.
Json botDeleted(const std::string& botId, const std::vector<std::string>& chatIds) {
  return {{"type", "bot.deleted"}, {"botId", botId}, {"chatIds", chatIds}};
}

Json chatCreated(const Json& chat) { return carrying("chat.created", "chat", chat); }
Json chatUpdated(const Json& chat) { return carrying("chat.updated", "chat", chat); }
Json chatDeleted(const std::string& chatId) {
  return {{"type", "chat.deleted"}, {"chatId", chatId}};
}

Json callUpdated(const Json& call) { return carrying("call.updated", "call", call); }
Json routineUpdated(const Json& routine) { return carrying("routine.updated", "routine", routine); }
Json routineDeleted(const std::string& routineId) {
  return {{"type", "routine.deleted"}, {"id", routineId}};
}
Json computerUpdated(const Json& computer) {
  return carrying("computer.updated", "computer", computer);
}
Json computerDeleted(const std::string& computerId) {
  return {{"type", "computer.deleted"}, {"id", computerId}};
}
// Output is sent in pieces tagged with the job, so one computer's concurrent jobs stay apart.
Json computerOutput(const std::string& computerId, const std::string& jobId,
                    const std::string& stream, const std::string& data) {
  return {{"type", "computer.output"},
          {"computerId", computerId},
          {"jobId", jobId},
          // The runner names error output "stderr"; clients know it as "err".
          {"stream", stream == "stderr" ? "err" : stream},
          {"data", data}};
}
Json browserFrame(const std::string& computerId, const Json& frame) {
  return {{"type", "browser.frame"}, {"computerId", computerId}, {"frame", frame}};
}
Json browserControl(const std::string& computerId, const Json& control) {
  return {{"type", "browser.control"}, {"computerId", computerId}, {"control", control}};
}

// These carry no data beyond the type, and the client fetches the named data itself.
Json vaultChanged() { return {{"type", "vault.changed"}}; }
Json spendChanged() { return {{"type", "spend.changed"}}; }
Json creditChanged() { return {{"type", "credit.changed"}}; }
Json memoryChanged(const std::string& botId) {
  return {{"type", "memory.changed"}, {"botId", botId}};
}
Json followupChanged(const std::string& botId) {
  return {{"type", "followup.changed"}, {"botId", botId}};
}
Json refresh() { return {{"type", "refresh"}}; }

}  // namespace murra::cloud::events
