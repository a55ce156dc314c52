// Bots: created by any member (with a direct chat for the creator), changed by the rules of
// bot_rules.h (a change with any refused field is refused whole) and deleted by their creator
// or an owner or admin. Records always leave in the shape the client reads: role and
// instructions bilingual, model as {source, name}, computerId "" for none, whatever shape the
// request used.
#include <algorithm>
#include <regex>

#include "areas/bots/bot_rules.h"
#include "areas/chats/chat_store.h"
#include "areas/followups/followups.h"
#include "areas/memories/memories.h"
#include "areas/records/records.h"
#include "areas/vault/vault.h"
#include "areas/wake/wake.h"
#include "core/area.h"
#include "core/crypto.h"
#include "core/text.h"
#include "events/events.h"
#include "models/model_settings.h"

namespace murra::cloud {

namespace {

// The only shape values applyFields stores; the default "square" given to new bots is among them.
const std::vector<std::string> kShapes = {"square", "blob", "flower", "star", "drop", "cloud"};

// Trims the name, checks it with validBotName, then answers 409 when any other bot of the
// workspace has the same name after foldCase, so "Ada" clashes with an existing "ada". selfId
// skips the bot's own record, so a bot may be renamed to another case of its own name; a new bot's
// id is not stored yet and matches nothing.
std::string checkedName(Services& s, const std::string& workspaceId, const Json& body,
                        const std::string& selfId) {
  std::string name = trim(requiredString(body, "name"));
  if (!validBotName(name)) {
    invalidField("name", "must have 1 to 16 letters, digits, _ or -");
  }
  std::string folded = foldCase(name);
  for (const auto& bot : listRecords(s, workspaceId, "bot")) {
    const Json& other = bot.value("name", Json());
    if (bot.value("id", "") != selfId && other.is_string() &&
        foldCase(other.get<std::string>()) == folded) {
      throw HttpError(409, "name_taken", "A bot already has this name.");
    }
  }
  return name;
}

// Accepts a bare identifier or an object with a string name, the shape this function returns, so a
// client can send back the model it read. After trimming, the name must have 1 to 200 bytes;
// source is "orvex" only when parseModelId reports that provider, and "own-key" for any other
// name.
Json modelRecord(const Json& value) {
  std::string name;
  if (value.is_string()) {
    name = value.get<std::string>();
  } else if (value.is_object() && value.contains("name") && value["name"].is_string()) {
    name = value["name"].get<std::string>();
  } else {
    invalidField("model", "must be a model identifier");
  }
  name = trim(name);
  if (name.empty() || name.size() > 200) invalidField("model", "must be a model identifier");
  return {{"source", parseModelId(name).provider == "orvex" ? "orvex" : "own-key"}, {"name", name}};
}

// Applies the fields of `body` that a bot record has; `bot` must already hold every field.
void applyFields(Services& s, const std::string& workspaceId, const Json& body, Json& bot) {
  // Each field is touched only when the body has it, and every failed check raises before the
  // caller stores anything, so a bad field leaves the stored bot as it was. The record's own id is
  // passed so the name check skips it.
  if (body.contains("name")) bot["name"] = checkedName(s, workspaceId, body, bot["id"]);
  // bilingualField gives nothing for a missing or null value, so null leaves role and instructions
  // unchanged rather than clearing them.
  if (auto role = bilingualField(body, "role", 80)) bot["role"] = *role;
  if (auto instructions = bilingualField(body, "instructions", 8000)) {
    bot["instructions"] = *instructions;
  }
  if (auto shape = optionalString(body, "shape")) {
    if (std::find(kShapes.begin(), kShapes.end(), *shape) == kShapes.end()) {
      invalidField("shape", "is not a known shape");
    }
    bot["shape"] = *shape;
  }
  if (auto color = optionalString(body, "color")) {
    static const std::regex kHexColor("^#[0-9a-fA-F]{6}$");
    if (!std::regex_match(*color, kHexColor)) invalidField("color", "must be # and six hex digits");
    // Stored in lower case, so "#6F95FF" and "#6f95ff" end up as the same value.
    bot["color"] = toLower(*color);
  }
  if (body.contains("computerId")) {
    const Json& v = body["computerId"];
    if (!v.is_null() && !v.is_string()) invalidField("computerId", "must be an id or null");
    // Null and "" both clear the computer and are stored as "".
    std::string id = v.is_null() ? "" : v.get<std::string>();
    // Only a computer of the workspace is new to a bot; keeping the one it has always works.
    if (!id.empty() && id != bot.value("computerId", Json()) &&
        !getRecord(s, workspaceId, "computer", id)) {
      invalidField("computerId", "is not a computer of this workspace");
    }
    bot["computerId"] = id;
  }
  for (const char* flag : {"askCommands", "askWrites", "askMemory", "alwaysOn", "pinned"}) {
    if (auto value = optionalBool(body, flag)) bot[flag] = *value;
  }
  // The list is replaced whole: at most 20 entries, each a text of at most 200 characters as
  // counted by utf8Length; [] clears it.
  if (body.contains("alwaysAsk")) {
    const Json& v = body["alwaysAsk"];
    if (!v.is_array() || v.size() > 20) invalidField("alwaysAsk", "must be at most 20 texts");
    Json rules = Json::array();
    for (const auto& rule : v) {
      if (!rule.is_string() || utf8Length(rule.get<std::string>()) > 200) {
        invalidField("alwaysAsk", "must be texts of at most 200 characters");
      }
      rules.push_back(rule);
    }
    bot["alwaysAsk"] = rules;
  }
  if (auto lang = optionalString(body, "lang")) {
    if (*lang != "de" && *lang != "en") invalidField("lang", "must be \"de\" or \"en\"");
    bot["lang"] = *lang;
  }
  // Goes through modelRecord, so a model sent as a plain string is stored in the {source, name}
  // shape.
  if (body.contains("model")) bot["model"] = modelRecord(body["model"]);
}

// Refuses the whole change (403) when any of its fields is not the member's to change.
void refuseChanges(Services& s, const Member& m, const Json& before, const Json& after) {
  // Collects every refused field first, so the 403 names all of them; model and computerId give
  // "You may not change model, computerId of this bot."
  auto refused = refusedChanges(s, m, before, after);
  if (refused.empty()) return;
  std::string fields;
  for (const auto& field : refused) fields += (fields.empty() ? "" : ", ") + field;
  throw HttpError(403, "forbidden", "You may not change " + fields + " of this bot.");
}

void registerBotRoutes(Router& router, Services& s) {
  router.post("/api/bots", [&s](Request& r) {
    Member m = requireMember(s, r);
    Json body = r.jsonObject();
    // name is required here because applyFields only checks fields that the body contains; the
    // other defaults stand wherever the body leaves a field out.
    if (!body.contains("name")) invalidField("name", "is missing");
    Json bot = {{"id", randomId("bot_")},
                {"name", ""},
                {"role", bilingual("")},
                {"instructions", bilingual("")},
                {"shape", "square"},
                {"color", "#6f95ff"},
                {"status", "idle"},
                {"computerId", ""},
                {"askCommands", true},
                {"askWrites", true},
                {"askMemory", false},
                {"alwaysAsk", Json::array()},
                {"alwaysOn", false},
                {"lang", "de"},
                {"model", modelRecord(Json(kDefaultModel))},
                {"pinned", false},
                {"createdBy", m.personId}};
    // Kept as the before for refuseChanges; its createdBy is the requester, so the creator passes
    // the model and always-on rule.
    Json defaults = bot;
    applyFields(s, m.workspaceId, body, bot);
    // A new bot is judged as a change of the defaults, so no one puts it on another person's
    // computer at birth.
    refuseChanges(s, m, defaults, bot);
    // The creator's direct chat with the new bot, titled with the bot's name in both languages.
    Json chat = {{"id", randomId("chat_")},
                 {"kind", "bot"},
                 {"title", bilingual(bot["name"].get<std::string>())},
                 {"members", {bot["id"], m.personId}}};
    // Bot and chat are stored in one transaction, so neither exists without the other; the notices
    // and events follow only after it returns.
    s.db->transaction([&] {
      putRecord(s, m.workspaceId, "bot", bot, false);
      putRecord(s, m.workspaceId, "chat", chat, false);
      return true;
    });
    // A new bot has no earlier state, so the notice is needed only when it starts with alwaysOn
    // on.
    if (bot.value("alwaysOn", false)) alwaysOnChanged(s, m.workspaceId, bot["id"], true);
    s.hub.publish(m.workspaceId, events::botUpdated(bot));
    // The direct chat is announced only to its creator, the one person among its members.
    s.hub.publishTo(m.workspaceId, {m.personId}, events::chatCreated(chat));
    return jsonResponse({{"bot", bot}, {"chat", chat}}, 201);
  });

  router.patch("/api/bots/:bot", [&s](Request& r) {
    Member m = requireMember(s, r);
    Json body = r.jsonObject();
    // The stored record is changed in place; before keeps the old one so refuseChanges can compare
    // and a flip of alwaysOn can be seen.
    auto bot = getRecord(s, m.workspaceId, "bot", r.param("bot"));
    if (!bot || !bot->is_object()) throw HttpError(404, "not_found");
    std::string oldName = bot->value("name", "");
    Json before = *bot;
    applyFields(s, m.workspaceId, body, *bot);
    refuseChanges(s, m, before, *bot);
    putRecord(s, m.workspaceId, "bot", *bot);
    // alwaysOnChanged runs only when the switch actually flips; a missing value counts as off on
    // both sides.
    if (bool on = bot->value("alwaysOn", false); on != before.value("alwaysOn", false)) {
      alwaysOnChanged(s, m.workspaceId, (*bot)["id"], on);
    }
    // A rename rewrites the title of every bot chat the bot belongs to, each saved with saveChat
    // so its audience gets chat.updated; groups keep their own titles.
    if ((*bot)["name"] != oldName) {
      // Direct chats carry the bot's name as their title.
      for (auto& chat : recordsWithMember(s, m.workspaceId, "chat", (*bot)["id"])) {
        if (chat.value("kind", "") != "bot") continue;
        chat["title"] = bilingual((*bot)["name"].get<std::string>());
        saveChat(s, m.workspaceId, chat, false);
      }
    }
    return jsonResponse({{"bot", *bot}});
  });

  router.del("/api/bots/:bot", [&s](Request& r) {
    Member m = requireMember(s, r);
    std::string botId = r.param("bot");
    auto bot = getRecord(s, m.workspaceId, "bot", botId);
    if (!bot || !bot->is_object()) throw HttpError(404, "not_found");
    // A missing bot gives 404 before the permission check; anyone else gets 403.
    if (!mayDeleteBot(m, *bot)) {
      throw HttpError(403, "forbidden", "Only its creator or an admin can delete this bot.");
    }
    std::vector<std::string> chatIds;
    std::vector<Json> changedGroups;
    std::vector<std::string> routineIds;
    bool vaultChanged = false;
    // All cleanup runs in one transaction: the bot's direct chats are deleted, it is dropped from
    // group members, then its routines, record, memories, follow-ups, wake checks and vault
    // entries go. Events are only collected here and published after the transaction returns.
    s.db->transaction([&] {
      for (auto& chat : recordsWithMember(s, m.workspaceId, "chat", botId)) {
        std::string chatId = chat.value("id", "");
        // Bot chats vanish with the bot; their ids travel in bot.deleted rather than in separate
        // chat.deleted events.
        if (chat.value("kind", "") == "bot") {
          for (auto& id : deleteChat(s, m.workspaceId, chatId).routineIds) routineIds.push_back(id);
          chatIds.push_back(chatId);
        } else {
          // The group stays; only the bot's id is removed from its members, keeping the others'
          // order.
          Json members = Json::array();
          for (auto& id : chatMembers(chat)) {
            if (id != botId) members.push_back(id);
          }
          chat["members"] = members;
          putRecord(s, m.workspaceId, "chat", chat, false);
          changedGroups.push_back(chat);
        }
      }
      for (const auto& routine : recordsWhere(s, m.workspaceId, "routine", "botId", botId)) {
        routineIds.push_back(routine.value("id", ""));
        deleteRecord(s, m.workspaceId, "routine", routineIds.back());
      }
      deleteRecord(s, m.workspaceId, "bot", botId);
      deleteBotMemories(s, m.workspaceId, botId);
      deleteBotFollowUps(s, m.workspaceId, botId);
      deleteBotWakeChecks(s, m.workspaceId, botId);
      vaultChanged = removeBotFromVault(s, m.workspaceId, botId);
      return true;
    });
    s.hub.publish(m.workspaceId, events::botDeleted(botId, chatIds));
    if (vaultChanged) s.hub.publish(m.workspaceId, events::vaultChanged());
    // Each changed group goes to its own audience, computed from the record without the bot.
    for (auto& chat : changedGroups) {
      announceTo(s, m.workspaceId, recordAudience(s, m.workspaceId, "chat", chat),
                 events::chatUpdated(chat));
    }
    // Routine ids come both from the deleted bot chats and from routines that name the bot.
    for (const auto& id : routineIds) s.hub.publish(m.workspaceId, events::routineDeleted(id));
    return jsonResponse(Json::object());
  });
}

}  // namespace

Area botsArea(Services& s) {
  Area area;
  area.name = "bots";
  area.routes = [&s](Router& router) { registerBotRoutes(router, s); };
  return area;
}

}  // namespace murra::cloud
