/*
 * Lets a bot ask its chat for approval by posting a card, then stop its turn. askFirstTool
 * declares the arguments schema: title (at most 120 characters) and body (at most 2000), both
 * required, with no other properties allowed. It binds askFirst as the handler. askFirst trims
 * both texts, builds a pending "approval" card authored by the bot, adds a decider when deciderOf
 * finds one, and appends the card to the chat. Its answer text tells the model to wait for the
 * decision as a new message.
 */
#include "areas/approvals/ask_first.h"

#include "areas/chats/chat_store.h"
#include "areas/records/records.h"
#include "core/crypto.h"
#include "core/text.h"

namespace murra::cloud {

namespace {

// Who alone decides: the person of a bot's direct chat; in a group anyone who sees it.
std::string deciderOf(Services& s, const std::string& workspaceId, const Json& chat,
                      const std::string& botId) {
  // Only chats of kind "bot" get a decider; for any other chat the empty result leaves the card
  // without a "decider" key.
  if (chat.value("kind", "") != "bot") return {};
  for (const auto& id : chatMembers(chat)) {
    // Takes the first member in chatMembers order that is neither this bot nor another bot record
    // of the workspace; if every member is a bot, the result is empty.
    if (id != botId && !getRecord(s, workspaceId, "bot", id)) return id;
  }
  return {};
}

ToolOutcome askFirst(const ToolContext& c, const Json& arguments) {
  // Trimming comes before the blank check, so a title of three spaces passes the schema's
  // minLength of 1 but is rejected here.
  std::string title = trim(arguments["title"].get<std::string>());
  std::string body = trim(arguments["body"].get<std::string>());
  if (title.empty() || body.empty()) return ToolOutcome::error("title and body must not be blank.");
  std::string botId = c.bot.value("id", "");
  Json card = {{"chatId", c.chat.value("id", "")},
               {"author", botId},
               {"kind", "approval"},
               {"approvalId", randomId("apr_")},
               {"state", "pending"},
               {"action", "rule"},
               {"title", bilingual(title)},
               {"body", bilingual(body)},
               {"approveLabel", bilingual("Freigeben", "Approve")},
               {"destructive", false}};
  if (std::string decider = deciderOf(c.s, c.workspaceId, c.chat, botId); !decider.empty()) {
    card["decider"] = decider;
  }
  appendMessage(c.s, c.workspaceId, card);
  return {"The card is posted. Stop here: the decision comes to you as a new message.", false,
          true};
}

}  // namespace

Tool askFirstTool() {
  Json text = {{"type", "string"}, {"minLength", 1}};
  Json title = text;
  title["maxLength"] = 120;
  Json body = text;
  body["maxLength"] = 2000;
  return {"ask_first",
          "Ask the people of this chat for approval before doing something the workspace's "
          "rules say to ask about. Posts a card with an approve and a decline button; your "
          "answer ends with it and the decision reaches you later as a new message.",
          {{"type", "object"},
           {"properties", {{"title", title}, {"body", body}}},
           {"required", {"title", "body"}},
           {"additionalProperties", false}},
          askFirst,
          {}};
}

}  // namespace murra::cloud
