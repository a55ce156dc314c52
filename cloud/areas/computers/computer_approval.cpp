/*
 * Holds a bot's calls on a computer until a person decides on them. askBeforeCall works out who
 * may decide and posts a waiting step. It also posts an approval card that stores the whole call
 * (tool, arguments, computer id, steps message id and step index), then ends the bot's reply.
 * settleComputerApproval later reads that stored call back from the decided card. Declined or
 * expired marks the stored step failed; approved checks the bot's computer again and runs the call
 * on the worker pool. In every case the bot hears the outcome through the reply engine.
 */
#include "areas/computers/computer_approval.h"

#include <iostream>

#include "areas/auth/access.h"
#include "areas/bots/bot_rules.h"
#include "areas/chats/chat_store.h"
#include "areas/computers/bot_steps.h"
#include "areas/computers/file_tools.h"
#include "areas/computers/run_command.h"
#include "areas/records/records.h"
#include "areas/replies/replies.h"
#include "core/crypto.h"

namespace murra::cloud {

namespace {

// Who decides: nobody in particular when every person of the chat may manage the computer,
// else the person who connected it. Nullopt when that person cannot see the chat.
std::optional<std::string> deciderOf(Services& s, const std::string& workspaceId, const Json& chat,
                                     const Json& computer) {
  // Every person of the chat except the connector must be an admin for anyone to decide. For
  // example, a chat holding the connector and one admin gives an empty string, while adding a
  // non-admin gives the connector's id. An empty audience also counts as all managing.
  std::string connector = computer.value("createdBy", "");
  Audience audience = recordAudience(s, workspaceId, "chat", chat);
  std::vector<std::string> people = audience.everyone ? memberIds(s, workspaceId) : audience.people;
  bool allManage = true;
  for (const auto& id : people) {
    if (id == connector) continue;
    auto member = membership(s, workspaceId, id);
    if (!member || !member->isAdmin()) allManage = false;
  }
  // An empty string means no particular decider; askBeforeCall then leaves "decider" off the card.
  if (allManage) return std::string();
  if (connector.empty() || !visibleChat(s, workspaceId, chat.value("id", ""), connector)) {
    return std::nullopt;
  }
  return connector;
}

// How the bot's call is named in what it hears back.
std::string callText(const Json& call) {
  // A write_file call is named by its path, and any other tool by its command text.
  const Json& arguments = call["arguments"];
  if (call.value("tool", "") == "write_file") {
    return "write to \"" + arguments.value("path", "") + "\"";
  }
  return "command \"" + arguments.value("command", "") + "\"";
}

}  // namespace

ToolOutcome askBeforeCall(const ToolContext& c, const Json& computer, const std::string& tool,
                          const Json& arguments, const Json& step, Json card) {
  std::string botId = c.bot.value("id", "");
  auto decider = deciderOf(c.s, c.workspaceId, c.chat, computer);
  // With no possible decider, no step and no card are posted: the chat gets a system note, and the
  // model is told the call was refused.
  if (!decider) {
    std::string who = computer.value("name", "");
    appendMessage(c.s, c.workspaceId,
                  {{"chatId", c.chat.value("id", "")},
                   {"author", "system"},
                   {"kind", "note"},
                   {"text", bilingual("Nicht ausgeführt: Freigeben kann das nur, wer " + who +
                                          " verbunden hat, und diese Person sieht diesen Chat "
                                          "nicht.",
                                      "Not carried out: only the person who connected " + who +
                                          " can approve this, and they cannot see this chat.")}});
    return ToolOutcome::error(
        "Refused: this needs the approval of the person who connected the computer, and they "
        "cannot see this chat. It did not run. Tell the people.");
  }
  // The step is posted first so that its index can be stored in the card's call.
  std::size_t index = putStep(c, std::nullopt, step);
  card["chatId"] = c.chat.value("id", "");
  card["author"] = botId;
  card["kind"] = "approval";
  // Each card gets a fresh id, so two identical calls stay separate approvals.
  card["approvalId"] = randomId("apr_");
  card["state"] = "pending";
  card["destructive"] = false;
  if (!decider->empty()) card["decider"] = *decider;
  // The call carries everything settleComputerApproval needs to rebuild the context and rewrite
  // this same step, with no other stored state.
  card["call"] = {{"tool", tool},
                  {"arguments", arguments},
                  {"computerId", computer.value("id", "")},
                  {"stepsMessageId", *c.stepsMessageId},
                  {"stepIndex", index},
                  {"step", step}};
  appendMessage(c.s, c.workspaceId, card);
  // The true flag goes with the header's promise that the reply ends here; the result arrives
  // later as a new turn.
  return {
      "The approval card is posted and nothing ran yet. Stop here: the outcome comes to you "
      "as a new message.",
      false, true};
}

bool settleComputerApproval(Services& s, const std::string& workspaceId, const Json& message,
                            const std::string& decidedBy) {
  // Only a card without an object "call" answers false; every other card is handled here and
  // answers true.
  auto found = message.find("call");
  if (found == message.end() || !found->is_object()) return false;
  Json call = *found;
  std::string state = message.value("state", "");
  std::string botId = message.value("author", "");
  std::string chatId = message.value("chatId", "");
  // tell captures its strings by value, so it can be copied into the worker task and outlive this
  // call.
  auto tell = [&s, workspaceId, chatId, botId](std::string text) {
    replyEngine(s).enqueue({workspaceId, chatId, botId, std::move(text)});
  };
  // The step of the call, read back from the steps message it was put into.
  auto finishStep = [&s, workspaceId, call](const Json& bot, const Json& chat,
                                            const std::string& de, const std::string& en) {
    // The step is rebuilt from the stored copy, and a missing stepIndex falls back to 0.
    ToolContext c{s, workspaceId, bot, chat};
    *c.stepsMessageId = call.value("stepsMessageId", "");
    Json step = call.value("step", Json::object());
    step["state"] = "failed";
    step["meta"] = bilingual(de, en);
    putStep(c, call.value("stepIndex", std::size_t{0}), step);
  };
  auto bot = getRecord(s, workspaceId, "bot", botId);
  auto chat = getRecord(s, workspaceId, "chat", chatId);
  // If the bot or chat record is gone, there is nobody to tell; the approval still counts as
  // handled.
  if (!bot || !bot->is_object() || !chat || !chat->is_object()) return true;
  if (state == "declined") {
    finishStep(*bot, *chat, "Abgelehnt", "declined");
    tell("[" + decidedBy + " declined your " + callText(call) + ". It did not run. Do not do it.]");
    return true;
  }
  // Any final state other than approved or declined is treated as expired.
  if (state != "approved") {
    finishStep(*bot, *chat, "Abgelaufen", "expired");
    tell("[Nobody approved your " + callText(call) + " in time; it did not run.]");
    return true;
  }
  // Approved: the call may take minutes, so it runs on a worker, never on the I/O loop.
  s.pool.run([&s, workspaceId, call, botId, chatId, decidedBy, tell, finishStep] {
    try {
      // The records are read again inside the worker, because the bot may have changed between the
      // decision and the run.
      auto bot = getRecord(s, workspaceId, "bot", botId);
      auto chat = getRecord(s, workspaceId, "chat", chatId);
      if (!bot || !bot->is_object() || !chat || !chat->is_object()) return;
      auto computer = botComputer(s, workspaceId, *bot);
      // The bot must still work on the same computer the call was stored for; otherwise the call
      // does not run.
      if (!computer || computer->value("id", "") != call.value("computerId", "")) {
        finishStep(*bot, *chat, "Rechner entfernt", "computer removed");
        tell("[" + decidedBy + " approved your " + callText(call) +
             ", but you no longer work on that computer; it did not run.]");
        return;
      }
      ToolContext c{s, workspaceId, *bot, *chat};
      *c.stepsMessageId = call.value("stepsMessageId", "");
      std::size_t index = call.value("stepIndex", std::size_t{0});
      // Any stored tool other than write_file runs as a command.
      ToolOutcome out = call.value("tool", "") == "write_file"
                            ? writeApprovedFile(c, *computer, call["arguments"], index)
                            : runApprovedCommand(c, *computer, call["arguments"], index);
      tell("[" + decidedBy + " approved your " + callText(call) + ". Result:\n" + out.content +
           "]");
    } catch (const std::exception& e) {
      std::cerr << "murra-cloud: approved call failed: " << e.what() << std::endl;
    }
  });
  return true;
}

}  // namespace murra::cloud
