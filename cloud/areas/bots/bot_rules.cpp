/*
 * Judges a bot change by comparing the stored record with the changed one and by looking up the
 * computer that the changed record names; it stores nothing. The bot routes call refusedChanges
 * after applying a request to a copy, and mayDeleteBot before deleting. The helpers read a missing
 * or mistyped field as empty text, as null, or as a switch that is on.
 */
#include "areas/bots/bot_rules.h"

#include "areas/records/records.h"

namespace murra::cloud {

namespace {

std::string textOf(const Json& record, const char* key) {
  auto it = record.find(key);
  return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool flagOf(const Json& record, const char* key) {
  auto it = record.find(key);
  // A missing or non-boolean switch counts as on, so setting false where the field was absent
  // still counts as turning it off.
  return it == record.end() || !it->is_boolean() || it->get<bool>();
}

bool changed(const Json& before, const Json& after, const char* key) {
  return before.value(key, Json()) != after.value(key, Json());
}

}  // namespace

std::optional<Json> botComputer(Services& s, const std::string& workspaceId, const Json& bot) {
  std::string id = textOf(bot, "computerId");
  if (id.empty()) return std::nullopt;
  auto computer = getRecord(s, workspaceId, "computer", id);
  if (!computer || !computer->is_object()) return std::nullopt;
  return computer;
}

std::vector<std::string> refusedChanges(Services& s, const Member& member, const Json& before,
                                        const Json& after) {
  std::vector<std::string> refused;
  // Judged on the record before the change, so the creator stored there decides, not a createdBy
  // sent in the request.
  bool manager = mayDeleteBot(member, before);
  for (const char* key : {"model", "alwaysOn"}) {
    if (!manager && changed(before, after, key)) refused.emplace_back(key);
  }
  // Whoever connected a computer decides what bots may do on it unasked.
  auto mayRelease = [&](const std::optional<Json>& computer) {
    // With no computer on the bot after the change, any member may turn the switches off.
    return !computer || member.isAdmin() || textOf(*computer, "createdBy") == member.personId;
  };
  auto computer = botComputer(s, member.workspaceId, after);
  // Clearing the computer is always allowed; only moving the bot to a different, non-empty
  // computer is judged.
  if (changed(before, after, "computerId") && !textOf(after, "computerId").empty() &&
      !mayRelease(computer)) {
    refused.emplace_back("computerId");
  }
  for (const char* key : {"askCommands", "askWrites"}) {
    bool turnedOff = flagOf(before, key) && !flagOf(after, key);
    if (turnedOff && !mayRelease(computer)) refused.emplace_back(key);
  }
  return refused;
}

bool mayDeleteBot(const Member& member, const Json& bot) {
  return member.isAdmin() || textOf(bot, "createdBy") == member.personId;
}

}  // namespace murra::cloud
