// Bots: created by any member (with a direct chat for the creator), changed and deleted by
// their creator or an owner or admin; anyone may pin. Records always leave in the shape the
// client reads: role and instructions bilingual, model as {source, name}, computerId "" for
// none, whatever shape the request used.
#include <algorithm>
#include <regex>

#include "areas/chat_store.h"
#include "areas/conversation_area.h"
#include "areas/model_settings.h"
#include "areas/records.h"
#include "core/crypto.h"
#include "core/text.h"

namespace murra::cloud {

namespace {

const std::vector<std::string> kShapes = {"square", "blob", "flower", "star", "drop", "cloud"};

bool mayManage(const Member& m, const Json& bot) {
  return m.isAdmin() || bot.value("createdBy", "") == m.personId;
}

std::string checkedName(Services& s, const std::string& workspaceId, const Json& body,
                        const std::string& selfId) {
  std::string name = trim(requiredString(body, "name"));
  if (!validBotName(name)) {
    invalidField("name", "must have 1 to 16 letters, digits, _ or -");
  }
  std::string folded = foldCase(name);
  for (auto& row :
       s.db->query("SELECT id, json_extract(body, '$.name') FROM records WHERE workspace_id = ?"
                   " AND kind = 'bot'",
                   {workspaceId})) {
    if (row.text(0) != selfId && !row.isNull(1) && foldCase(row.text(1)) == folded) {
      throw HttpError(409, "name_taken", "A bot already has this name.");
    }
  }
  return name;
}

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
  if (body.contains("name")) bot["name"] = checkedName(s, workspaceId, body, bot["id"]);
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
    static const std::regex hex("^#[0-9a-fA-F]{6}$");
    if (!std::regex_match(*color, hex)) invalidField("color", "must be # and six hex digits");
    bot["color"] = toLower(*color);
  }
  if (body.contains("computerId")) {
    const Json& v = body["computerId"];
    if (!v.is_null() && !v.is_string()) invalidField("computerId", "must be an id or null");
    bot["computerId"] = v.is_null() ? "" : v.get<std::string>();
  }
  for (const char* flag : {"askCommands", "askWrites", "askMemory", "alwaysOn", "pinned"}) {
    if (auto value = optionalBool(body, flag)) bot[flag] = *value;
  }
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
  if (body.contains("model")) bot["model"] = modelRecord(body["model"]);
}

std::vector<Json> chatsWithBot(Services& s, const std::string& workspaceId,
                               const std::string& botId) {
  std::vector<Json> chats;
  for (auto& row : s.db->query(
           "SELECT body FROM records WHERE workspace_id = ? AND kind = 'chat'"
           " AND EXISTS (SELECT 1 FROM json_each(records.body, '$.members') WHERE value = ?)",
           {workspaceId, botId})) {
    Json chat = Json::parse(row.text(0), nullptr, false);
    if (chat.is_object()) chats.push_back(std::move(chat));
  }
  return chats;
}

}  // namespace

void registerBotRoutes(Router& router, Services& s) {
  router.post("/api/bots", [&s](Request& r) {
    Member m = requireMember(s, r);
    Json body = r.jsonObject();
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
    applyFields(s, m.workspaceId, body, bot);
    Json chat = {{"id", randomId("chat_")},
                 {"kind", "bot"},
                 {"title", bilingual(bot["name"].get<std::string>())},
                 {"members", {bot["id"], m.personId}}};
    s.db->transaction([&] {
      putRecord(s, m.workspaceId, "bot", bot, false);
      putRecord(s, m.workspaceId, "chat", chat, false);
      return true;
    });
    s.hub.publish(m.workspaceId, {{"type", "bot.updated"}, {"bot", bot}});
    s.hub.publishTo(m.workspaceId, {m.personId}, {{"type", "chat.created"}, {"chat", chat}});
    return jsonResponse({{"bot", bot}, {"chat", chat}}, 201);
  });

  router.patch("/api/bots/:bot", [&s](Request& r) {
    Member m = requireMember(s, r);
    Json body = r.jsonObject();
    auto bot = getRecord(s, m.workspaceId, "bot", r.param("bot"));
    if (!bot || !bot->is_object()) throw HttpError(404, "not_found");
    bool onlyPin = std::all_of(body.items().begin(), body.items().end(),
                               [](const auto& item) { return item.key() == "pinned"; });
    if (!onlyPin && !mayManage(m, *bot)) {
      throw HttpError(403, "forbidden", "Only its creator or an admin can change this bot.");
    }
    std::string oldName = bot->value("name", "");
    applyFields(s, m.workspaceId, body, *bot);
    putRecord(s, m.workspaceId, "bot", *bot);
    if ((*bot)["name"] != oldName) {
      // Direct chats carry the bot's name as their title.
      for (auto& chat : chatsWithBot(s, m.workspaceId, (*bot)["id"])) {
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
    if (!mayManage(m, *bot)) {
      throw HttpError(403, "forbidden", "Only its creator or an admin can delete this bot.");
    }
    Json chatIds = Json::array();
    std::vector<Json> changedGroups;
    auto routines = s.db->query(
        "SELECT id FROM records WHERE workspace_id = ? AND kind = 'routine'"
        " AND json_extract(body, '$.botId') = ?",
        {m.workspaceId, botId});
    s.db->transaction([&] {
      for (auto& chat : chatsWithBot(s, m.workspaceId, botId)) {
        std::string chatId = chat.value("id", "");
        if (chat.value("kind", "") == "bot") {
          s.db->execute(
              "DELETE FROM records WHERE workspace_id = ? AND kind = 'message' AND chat_id = ?",
              {m.workspaceId, chatId});
          deleteRecord(s, m.workspaceId, "chat", chatId);
          chatIds.push_back(chatId);
        } else {
          Json members = Json::array();
          for (auto& id : chatMembers(chat)) {
            if (id != botId) members.push_back(id);
          }
          chat["members"] = members;
          putRecord(s, m.workspaceId, "chat", chat, false);
          changedGroups.push_back(chat);
        }
      }
      for (auto& row : routines) deleteRecord(s, m.workspaceId, "routine", row.text(0));
      deleteRecord(s, m.workspaceId, "bot", botId);
      return true;
    });
    s.hub.publish(m.workspaceId, {{"type", "bot.deleted"}, {"botId", botId}, {"chatIds", chatIds}});
    for (auto& chat : changedGroups) {
      announceTo(s, m.workspaceId, recordAudience(s, m.workspaceId, "chat", chat),
                 chatUpdatedEvent(chat));
    }
    for (auto& row : routines) {
      s.hub.publish(m.workspaceId, {{"type", "routine.deleted"}, {"id", row.text(0)}});
    }
    return jsonResponse(Json::object());
  });
}

}  // namespace murra::cloud
