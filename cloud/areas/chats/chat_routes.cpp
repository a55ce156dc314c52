// Chats and messages: groups (seen by every person of the workspace) and bot chats (one per
// person and bot, seen only by that person); posting a text answers the stored message and
// sets off the bots it addresses; history pages back 100 messages at a time.
#include <algorithm>

#include "areas/chats/chat_store.h"
#include "areas/records/records.h"
#include "areas/replies/replies.h"
#include "core/area.h"
#include "core/crypto.h"
#include "core/text.h"

namespace murra::cloud {

namespace {

// Counted in code points by utf8Length, not in bytes.
constexpr long kMaxMessageChars = 8000;
constexpr int kPageSize = 100;

// The bot ids of the request, each an existing bot of the workspace, without repeats.
std::vector<std::string> requestedBots(Services& s, const std::string& workspaceId,
                                       const Json& body) {
  // Absent or null gives no bots. An unknown id stops the request with a 400 that names it, and a
  // repeat keeps its first place, so ["b1","b2","b1"] gives ["b1","b2"].
  std::vector<std::string> bots;
  auto it = body.find("bots");
  if (it == body.end() || it->is_null()) return bots;
  if (!it->is_array()) invalidField("bots", "must be a list of bot ids");
  for (const auto& id : *it) {
    if (!id.is_string()) invalidField("bots", "must be a list of bot ids");
    std::string botId = id.get<std::string>();
    if (!getRecord(s, workspaceId, "bot", botId)) {
      throw HttpError(400, "invalid_request", "Unknown bot " + botId + ".");
    }
    if (std::find(bots.begin(), bots.end(), botId) == bots.end()) bots.push_back(botId);
  }
  return bots;
}

Json requiredTitle(const Json& body) {
  // Each language may have up to 60 characters before trimming, must not be blank, and is stored
  // trimmed.
  auto title = bilingualField(body, "title", 60);
  if (!title || trim((*title)["de"].get<std::string>()).empty() ||
      trim((*title)["en"].get<std::string>()).empty()) {
    invalidField("title", "must not be empty");
  }
  (*title)["de"] = trim((*title)["de"].get<std::string>());
  (*title)["en"] = trim((*title)["en"].get<std::string>());
  return *title;
}

// The group's first member that is not a bot (its creator, unless changed); "" for none.
std::string firstPersonMember(Services& s, const std::string& workspaceId, const Json& chat) {
  for (const auto& id : chatMembers(chat)) {
    // Any id without a bot record counts as a person.
    if (!getRecord(s, workspaceId, "bot", id)) return id;
  }
  return {};
}

void registerChatRoutes(Router& router, Services& s, ReplyEngine& replies) {
  router.post("/api/chats", [&s](Request& r) {
    Member m = requireMember(s, r);
    Json body = r.jsonObject();
    Json chat = {{"id", randomId("chat_")}, {"kind", "group"}, {"title", requiredTitle(body)}};
    // A topic is kept only when its German text is not blank; the English text is not checked for
    // that.
    if (auto topic = bilingualField(body, "topic", 200)) {
      if (!trim((*topic)["de"].get<std::string>()).empty()) chat["topic"] = *topic;
    }
    // Groups start with the creator as their only person, followed by the requested bots.
    Json members = Json::array({m.personId});
    for (auto& id : requestedBots(s, m.workspaceId, body)) members.push_back(id);
    chat["members"] = members;
    chat["createdBy"] = m.personId;
    saveChat(s, m.workspaceId, chat, true);
    return jsonResponse({{"chat", chat}}, 201);
  });

  router.patch("/api/chats/:chat", [&s](Request& r) {
    Member m = requireMember(s, r);
    Json body = r.jsonObject();
    auto chat = visibleChat(s, m.workspaceId, r.param("chat"), m.personId);
    if (!chat) throw HttpError(404, "not_found");
    // visibleChat comes first, so a chat the person cannot see gives 404 before its kind is
    // checked.
    if (!isGroup(*chat)) throw HttpError(400, "not_a_group", "Only groups can be changed.");
    if (body.contains("title")) (*chat)["title"] = requiredTitle(body);
    if (body.contains("topic")) {
      auto topic = bilingualField(body, "topic", 200);
      // A null topic, or one whose German text is blank, removes the topic.
      if (!topic || trim((*topic)["de"].get<std::string>()).empty()) {
        chat->erase("topic");
      } else {
        (*chat)["topic"] = *topic;
      }
    }
    // Sending "bots": null or [] removes every bot from the group and keeps its people.
    if (body.contains("bots")) {
      // People first (the creator leads), then the bots in the order given.
      Json members = Json::array();
      for (const auto& id : chatMembers(*chat)) {
        if (!getRecord(s, m.workspaceId, "bot", id)) members.push_back(id);
      }
      for (auto& id : requestedBots(s, m.workspaceId, body)) members.push_back(id);
      (*chat)["members"] = members;
    }
    saveChat(s, m.workspaceId, *chat, false);
    return jsonResponse({{"chat", *chat}});
  });

  router.del("/api/chats/:chat", [&s](Request& r) {
    Member m = requireMember(s, r);
    auto chat = visibleChat(s, m.workspaceId, r.param("chat"), m.personId);
    if (!chat) throw HttpError(404, "not_found");
    if (!isGroup(*chat)) throw HttpError(400, "not_a_group", "Only groups can be deleted.");
    // Apart from admins, only the group's first person member may delete it.
    if (!m.isAdmin() && firstPersonMember(s, m.workspaceId, *chat) != m.personId) {
      throw HttpError(403, "forbidden",
                      "Only whoever started the group, owners and admins can delete it.");
    }
    // deleteChat removes the records; announceDeleted then tells the audience that was read before
    // the deletion.
    announceDeleted(s, m.workspaceId, deleteChat(s, m.workspaceId, chat->value("id", "")));
    return jsonResponse(Json::object());
  });

  router.post("/api/chats/:chat/messages", [&s, &replies](Request& r) {
    Member m = requireMember(s, r);
    Json body = r.jsonObject();
    auto chat = visibleChat(s, m.workspaceId, r.param("chat"), m.personId);
    if (!chat) throw HttpError(404, "not_found");
    std::string text = requiredString(body, "text");
    // The checks run in this order: invalid UTF-8 (negative length), more than 8000 characters,
    // then blank after trimming.
    long length = utf8Length(text);
    if (length < 0) invalidField("text", "must be UTF-8 text");
    if (length > kMaxMessageChars) invalidField("text", "must have at most 8000 characters");
    if (trim(text).empty()) invalidField("text", "must not be empty");
    // The message goes into the chat named in the path, with the same text in both languages;
    // appendMessage adds its id and timestamp.
    Json message = appendMessage(s, m.workspaceId,
                                 {{"chatId", r.param("chat")},
                                  {"author", m.personId},
                                  {"kind", "text"},
                                  {"text", bilingual(text)}});
    // The reply engine starts only after the message is stored, and gets the raw text the person
    // wrote.
    replies.afterPersonMessage(m.workspaceId, *chat, text);
    return jsonResponse({{"message", message}}, 201);
  });

  router.get("/api/chats/:chat/messages", [&s](Request& r) {
    Member m = requireMember(s, r);
    if (!visibleChat(s, m.workspaceId, r.param("chat"), m.personId)) {
      throw HttpError(404, "not_found");
    }
    std::string before;
    // Without a before query the value stays empty and is passed on as it is.
    if (auto it = r.query.find("before"); it != r.query.end()) before = it->second;
    return jsonResponse(
        {{"messages", messagesBefore(s, m.workspaceId, r.param("chat"), before, kPageSize)}});
  });

  router.post("/api/bots/:bot/chat", [&s](Request& r) {
    Member m = requireMember(s, r);
    std::string botId = r.param("bot");
    auto bot = getRecord(s, m.workspaceId, "bot", botId);
    if (!bot) throw HttpError(404, "not_found");
    auto [chat, created] = directBotChat(s, m.workspaceId, *bot, m.personId);
    // 201 when a new chat was made; 200 when the person already had one with this bot.
    return jsonResponse({{"chat", chat}}, created ? 201 : 200);
  });
}

}  // namespace

Area chatsArea(Services& s) {
  Area area;
  area.name = "chats";
  // The reply engine is fetched once, when the routes are registered, and the message route
  // captures it by reference.
  area.routes = [&s](Router& router) { registerChatRoutes(router, s, replyEngine(s)); };
  return area;
}

}  // namespace murra::cloud
