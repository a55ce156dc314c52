/*
 * Gives bots a "remember" reply tool that turns a fact into a memory. remember picks the owner
 * from the chat: nobody in a group, otherwise the one human member. It then either stores the fact
 * through keep at once or, when the bot's askMemory is on, posts a pending approval card that
 * carries the text and the owner. settleMemoryApproval later reads that card back and, if it was
 * approved, rebuilds the memory and runs the same keep path. keep stores through addMemory and
 * then appends a finished "memory" step to the chat, so a kept fact shows up in the chat where it
 * was learned.
 */
#include "areas/memories/remember.h"

#include "areas/chats/chat_store.h"
#include "areas/memories/memories.h"
#include "areas/records/records.h"
#include "core/crypto.h"
#include "core/text.h"

namespace murra::cloud {

namespace {

// The person of a bot's direct chat; "" when there is none.
std::string directPerson(Services& s, const std::string& workspaceId, const Json& chat,
                         const std::string& botId) {
  // The first chat member that is neither this bot nor any stored bot record counts as the person;
  // with several people, the first one listed wins.
  for (const auto& id : chatMembers(chat)) {
    if (id != botId && !getRecord(s, workspaceId, "bot", id)) return id;
  }
  return {};
}

// Keeps the memory and shows it in the chat as a finished step.
void keep(Services& s, const std::string& workspaceId, const NewMemory& memory,
          const std::string& chatId) {
  // The step shows the trimmed text as stored. addMemory throws on a bad length or a full memory
  // before any step message is appended.
  Json kept = addMemory(s, workspaceId, memory);
  std::string text = kept["text"].get<std::string>();
  Json meta = memory.ownerId.empty() ? bilingual("fürs Team", "for the team")
                                     : bilingual("nur für dich", "just for you");
  appendMessage(s, workspaceId,
                {{"chatId", chatId},
                 {"author", memory.botId},
                 {"kind", "steps"},
                 {"steps",
                  {{{"label", bilingual("Merkt sich: " + text, "Keeps: " + text)},
                    {"state", "done"},
                    {"tool", "memory"},
                    {"meta", meta}}}}});
}

ToolOutcome remember(const ToolContext& c, const Json& arguments) {
  // Checked here so the bot gets a readable tool error instead of an HTTP exception; addMemory
  // checks the same 2 to 500 range again on the trimmed text.
  std::string text = trim(arguments["text"].get<std::string>());
  long length = utf8Length(text);
  if (length < 2 || length > 500) return ToolOutcome::error("text must have 2 to 500 characters.");
  std::string botId = c.bot.value("id", "");
  std::string chatId = c.chat.value("id", "");
  std::string owner;
  // Every chat kind other than "group" is treated as direct, so the memory is private to its
  // person, and a chat without a human member is refused.
  if (c.chat.value("kind", "") != "group") {
    owner = directPerson(c.s, c.workspaceId, c.chat, botId);
    if (owner.empty()) return ToolOutcome::error("Nobody in this chat to keep it for.");
  }
  NewMemory memory{botId, text, owner, {{"kind", "bot"}}, memoryChat(c.chat)};
  std::string scope = owner.empty() ? "for the whole team" : "for this person only";

  if (!c.bot.value("askMemory", false)) {
    try {
      keep(c.s, c.workspaceId, memory, chatId);
    } catch (const HttpError& e) {
      if (e.status == 409) return ToolOutcome::error("Your memory is full (200 entries).");
      throw;
    }
    return {"Kept " + scope + ".", false, false};
  }

  // The card keeps text and ownerId under "memory" so the memory can be rebuilt from the card
  // alone once it is decided; "author" holds the bot id that settleMemoryApproval reads back as
  // the memory's bot.
  Json card = {{"chatId", chatId},
               {"author", botId},
               {"kind", "approval"},
               {"approvalId", randomId("apr_")},
               {"state", "pending"},
               {"action", "memory"},
               {"title", bilingual("Darf ich mir das merken?", "May I keep this?")},
               {"body", bilingual(text)},
               {"preview", owner.empty() ? bilingual("fürs Team", "for the team")
                                         : bilingual("nur für dich", "just for you")},
               {"approveLabel", bilingual("Merken", "Remember")},
               {"destructive", false},
               {"memory", {{"text", text}, {"ownerId", owner}}}};
  // A private memory is decided only by its owner; a team card names no decider.
  if (!owner.empty()) card["decider"] = owner;
  appendMessage(c.s, c.workspaceId, card);
  return {"Asked " + std::string(owner.empty() ? "the chat" : "the person") +
              " whether to keep it " + scope +
              "; it is kept once approved. Carry on with your answer.",
          false, false};
}

}  // namespace

Tool rememberTool() {
  return {"remember",
          "Keep a fact for later replies. In a group it is kept for the whole team; in a direct "
          "chat only for that person. Use it when someone asks you to remember something or "
          "states a lasting preference.",
          {{"type", "object"},
           {"properties", {{"text", {{"type", "string"}, {"minLength", 2}, {"maxLength", 500}}}}},
           {"required", {"text"}},
           {"additionalProperties", false}},
          remember,
          {}};
}

// Anything but an approved card, or a card without memory text, does nothing. The chat is looked
// up again because it may have been deleted since the card was posted, and then the memory gets no
// chat origin. A memory that filled up meanwhile surfaces here as addMemory's 409.
void settleMemoryApproval(Services& s, const std::string& workspaceId, const Json& card) {
  if (card.value("state", "") != "approved") return;
  const Json& memory = card.value("memory", Json::object());
  if (!memory.is_object() || !memory.contains("text")) return;
  std::string chatId = card.value("chatId", "");
  auto chat = getRecord(s, workspaceId, "chat", chatId);
  NewMemory kept{card.value("author", ""),
                 memory.value("text", ""),
                 memory.value("ownerId", ""),
                 {{"kind", "bot"}},
                 chat ? memoryChat(*chat) : Json()};
  keep(s, workspaceId, kept, chatId);
}

}  // namespace murra::cloud
