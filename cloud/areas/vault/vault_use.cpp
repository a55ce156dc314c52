/*
 * Decides which vault values a bot's command receives and whether someone must approve first.
 * vaultUseFor finds the entries a command names, sorts them into refused, usable and asked-for,
 * and opens the usable values. vaultGate then turns a refusal into an error, or for asked-for
 * entries consumes a granted approval or posts an approval card recorded in vault_approvals.
 * noteVaultUse stamps last use, vaultPromptNote lists a bot's entries for its prompt, and
 * settleVaultApprovals clears rows whose card is no longer pending or approved.
 */
#include "areas/vault/vault_use.h"

#include <algorithm>
#include <set>

#include "areas/auth/access.h"
#include "areas/bots/bot_rules.h"
#include "areas/chats/chat_store.h"
#include "areas/records/records.h"
#include "areas/replies/replies.h"
#include "core/crypto.h"
#include "core/secret_box.h"
#include "core/text.h"
#include "events/events.h"

namespace murra::cloud {

namespace {

// Names follow the shell's form: a letter or '_' first, then letters, digits or '_', so "$1" is
// not a name.
bool nameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool nameChar(char c) { return nameStart(c) || (c >= '0' && c <= '9'); }

bool allows(const Json& entry, const std::string& botId) {
  auto it = entry.find("botIds");
  // An entry without a botIds list allows no bot at all.
  if (it == entry.end() || !it->is_array()) return false;
  return std::any_of(it->begin(), it->end(), [&](const Json& id) {
    return id.is_string() && id.get<std::string>() == botId;
  });
}

std::string joinNames(const std::vector<std::string>& names) {
  std::string text;
  for (const auto& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

std::string personName(Services& s, const std::string& personId) {
  auto person = findPerson(s, personId);
  // A missing person or an empty name gives a neutral phrase, so the texts below still read as
  // sentences.
  return person && !person->name.empty() ? person->name : "the person who added it";
}

// The approval this bot asked for this command in this chat and has not used yet.
std::optional<std::string> openApproval(Services& s, const std::string& workspaceId,
                                        const std::string& chatId, const std::string& botId,
                                        const std::string& command, const std::string& decider) {
  // Matches on the exact command text, so a command changed by one character finds no earlier
  // approval; when several rows match, the newest wins.
  auto row = s.db->queryOne(
      "SELECT approval_id FROM vault_approvals WHERE workspace_id = ? AND chat_id = ? AND"
      " bot_id = ? AND command = ? AND decider = ? ORDER BY asked_at DESC LIMIT 1",
      {workspaceId, chatId, botId, command, decider});
  if (!row) return std::nullopt;
  return row->text(0);
}

void forgetApproval(Services& s, const std::string& approvalId) {
  s.db->execute("DELETE FROM vault_approvals WHERE approval_id = ?", {approvalId});
}

ToolOutcome postApproval(const ToolContext& c, const std::string& command, const VaultUse& use) {
  std::string botId = c.bot.value("id", "");
  std::string botName = c.bot.value("name", "Der Bot");
  std::string names = joinNames(use.askNames);
  std::string approvalId = randomId("apr_");
  Json card = {
      {"chatId", c.chat.value("id", "")},
      {"author", botId},
      {"kind", "approval"},
      {"approvalId", approvalId},
      {"state", "pending"},
      {"action", "command"},
      {"decider", use.decider},
      {"title",
       bilingual("Befehl mit " + names + " ausführen?", "Run a command with " + names + "?")},
      {"body",
       bilingual(
           botName + " möchte einen Befehl ausführen, der " + names + " aus dem Tresor nutzt.",
           botName + " wants to run a command that uses " + names + " from the vault.")},
      {"preview", bilingual(command)},
      {"approveLabel", bilingual("Ausführen", "Run")},
      {"destructive", false}};
  // The row is written before the card is appended, both under the approvalId that vaultGate and
  // settleVaultApprovals later use to find the card.
  c.s.db->execute(
      "INSERT INTO vault_approvals (approval_id, workspace_id, chat_id, bot_id, command, decider,"
      " asked_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
      {approvalId, c.workspaceId, c.chat.value("id", ""), botId, command, use.decider, c.s.now()});
  appendMessage(c.s, c.workspaceId, card);
  // The text tells the bot to repeat exactly the same command, because openApproval matches
  // commands exactly.
  return {"The command uses " + names + " from the vault, which " + personName(c.s, use.decider) +
              " approves before every use. An approval card is posted in this chat; the command "
              "has not run. Stop here: the decision reaches you as a new message. When it is "
              "approved, call run_command again with exactly the same command.",
          false, true};
}

}  // namespace

std::vector<std::string> referencedNames(const std::string& command) {
  std::vector<std::string> names;
  // Stopping at i + 1 < size means a trailing '$' is never examined and command[i + 1] is always
  // in range.
  for (std::size_t i = 0; i + 1 < command.size(); ++i) {
    if (command[i] != '$') continue;
    std::size_t start = i + 1;
    // A '{' is skipped, so "${API_KEY:-none}" reads API_KEY; the ':' ends the name.
    if (command[start] == '{') ++start;
    if (start >= command.size() || !nameStart(command[start])) continue;
    std::size_t end = start;
    while (end < command.size() && nameChar(command[end])) ++end;
    std::string name = command.substr(start, end - start);
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    // Resumes right after the name, so "$TOKEN_B$TOKEN" yields TOKEN_B and then TOKEN.
    i = end - 1;
  }
  return names;
}

VaultUse vaultUseFor(Services& s, const std::string& workspaceId, const Json& bot, const Json& chat,
                     const std::string& command) {
  VaultUse use;
  std::vector<std::string> named = referencedNames(command);
  // A command with no $NAME needs no vault lookup and gets an empty use.
  if (named.empty()) return use;
  std::string botId = bot.value("id", "");
  std::vector<std::string> refused;
  std::set<std::string> deciders;
  std::vector<std::pair<std::string, std::string>> wanted;  // entry id, name
  for (const Json& entry : listRecords(s, workspaceId, "vault")) {
    std::string name = entry.value("name", "");
    // Referenced names that have no vault entry are ignored and left to the command's own
    // environment.
    if (std::find(named.begin(), named.end(), name) == named.end()) continue;
    // A named entry that this bot is not allowed gets no value and is only reported in notice.
    if (!allows(entry, botId)) {
      refused.push_back(name);
      continue;
    }
    wanted.emplace_back(entry.value("id", ""), name);
    // An entry asks unless ask is false, and its creator becomes a decider.
    if (entry.value("ask", true)) {
      use.askNames.push_back(name);
      deciders.insert(entry.value("createdBy", ""));
    }
  }
  if (!refused.empty()) {
    use.notice = joinNames(refused) +
                 (refused.size() == 1 ? " is a vault entry" : " are vault entries") +
                 " that you may not use, so the command ran without " +
                 (refused.size() == 1 ? "it" : "them") + " (empty).";
  }
  // An approval card has one decider, so entries created by two people cannot be combined: with
  // deciders {p1, p2} nothing is opened.
  if (deciders.size() > 1) {
    use.refusal = "The command did not run: " + joinNames(use.askNames) +
                  " are approved by different people before every use. Use them in separate "
                  "commands.";
    return use;
  }
  if (!deciders.empty()) {
    use.decider = *deciders.begin();
    std::string names = joinNames(use.askNames);
    // An empty createdBy, or a creator who is no longer a member, leaves nobody who could approve.
    if (use.decider.empty() || !membership(s, workspaceId, use.decider)) {
      use.refusal = "The command did not run: " + names +
                    " may only be used after the person who added it approves, and that person "
                    "is no longer in this workspace. Tell the people; someone has to add the "
                    "entry again.";
      return use;
    }
    // The card is posted in this chat, so the decider must be able to see it.
    if (!visibleChat(s, workspaceId, chat.value("id", ""), use.decider)) {
      use.refusal = "The command did not run: " + names + " may only be used after " +
                    personName(s, use.decider) +
                    " approves it in the chat, and they cannot see this chat. Use it in a "
                    "group or in " +
                    personName(s, use.decider) + "'s own chat with you.";
      return use;
    }
  }
  const KeyVault& box = keyVault(s);
  // Values are opened only once no refusal stands; a missing row or a seal that fails to open
  // drops that name from env and entryIds.
  for (const auto& [id, name] : wanted) {
    auto row =
        s.db->queryOne("SELECT sealed FROM vault_values WHERE workspace_id = ? AND entry_id = ?",
                       {workspaceId, id});
    if (!row) continue;
    if (auto value = box.open(row->text(0))) {
      use.env[name] = std::move(*value);
      use.entryIds.push_back(id);
    }
  }
  return use;
}

std::optional<ToolOutcome> vaultGate(const ToolContext& c, const std::string& command,
                                     const VaultUse& use) {
  // A refusal wins over any pending or granted approval.
  if (!use.refusal.empty()) return ToolOutcome::error(use.refusal);
  // No decider means no entry asks, so the gate has nothing to say.
  if (use.decider.empty()) return std::nullopt;
  std::string chatId = c.chat.value("id", "");
  std::string botId = c.bot.value("id", "");
  if (auto approvalId = openApproval(c.s, c.workspaceId, chatId, botId, command, use.decider)) {
    auto card = messageByApproval(c.s, c.workspaceId, *approvalId);
    std::string state = card ? card->value("state", "") : "";
    // While the card is pending, the bot is told to wait and no second card is posted.
    if (state == "pending") {
      return ToolOutcome{"The command is still waiting for " + personName(c.s, use.decider) +
                             "'s approval in this chat; it has not run. Stop here.",
                         false, true};
    }
    // Every non-pending row is consumed, so one approval covers one run. Approval by the decider
    // returns nullopt; any other state, a missing card, or approval by someone else posts a fresh
    // card.
    forgetApproval(c.s, *approvalId);
    if (state == "approved" && card->value("decidedBy", "") == use.decider) return std::nullopt;
  }
  return postApproval(c, command, use);
}

void noteVaultUse(Services& s, const std::string& workspaceId, const VaultUse& use,
                  const std::string& botId) {
  // Nothing was opened, so nothing is stamped and no event is sent.
  if (use.entryIds.empty()) return;
  std::string at = isoTime(s.now());
  for (const auto& id : use.entryIds) {
    auto entry = getRecord(s, workspaceId, "vault", id);
    if (!entry || !entry->is_object()) continue;
    (*entry)["lastUsedAt"] = at;
    (*entry)["lastUsedBy"] = botId;
    putRecord(s, workspaceId, "vault", *entry, false);
  }
  s.hub.publish(workspaceId, events::vaultChanged());
}

std::string vaultPromptNote(Services& s, const std::string& workspaceId, const std::string& botId) {
  auto bot = getRecord(s, workspaceId, "bot", botId);
  // Bots without a computer get no note, and neither do bots allowed no entry, through the empty
  // check below.
  if (!bot || !botComputer(s, workspaceId, *bot)) return {};
  std::string lines;
  for (const Json& entry : listRecords(s, workspaceId, "vault")) {
    if (!allows(entry, botId)) continue;
    lines += "\n- $" + entry.value("name", "");
    std::string note = entry.value("note", "");
    if (!note.empty()) lines += ": " + note;
    // Example line: "- $DEPLOY_KEY: staging (the person who added it approves every use)" when the
    // creator has no name.
    if (entry.value("ask", true)) {
      lines += " (" + personName(s, entry.value("createdBy", "")) + " approves every use)";
    }
  }
  if (lines.empty()) return {};
  return "\n\nCredentials from the vault that you may use in commands on your computer. Write "
         "the name as an environment variable ($NAME) in the command; the value is put into the "
         "command's environment when it runs. You never see the values: output shows them as "
         "[TRESOR:NAME]. Never ask people for these values." +
         lines;
}

void settleVaultApprovals(Services& s) {
  auto rows =
      s.db->query("SELECT approval_id, workspace_id, chat_id, bot_id, command FROM vault_approvals",
                  std::vector<DbValue>{});
  for (auto& row : rows) {
    std::string approvalId = row.text(0);
    std::string workspaceId = row.text(1);
    auto card = messageByApproval(s, workspaceId, approvalId);
    std::string state = card ? card->value("state", "") : "";
    // Pending rows wait and approved rows stay for vaultGate to consume; every other state,
    // including a card that no longer exists, removes the row.
    if (state == "pending" || state == "approved") continue;
    forgetApproval(s, approvalId);
    // Only an expired approval whose bot still exists tells the bot, through a reply naming the
    // command that did not run.
    if (state != "expired" || !getRecord(s, workspaceId, "bot", row.text(3))) continue;
    replyEngine(s).enqueue(
        {workspaceId, row.text(2), row.text(3),
         "[Nobody approved your command in time; it did not run: " + row.text(4) + "]"});
  }
}

std::vector<Migration> vaultUseMigrations() {
  // Version 2 of the "vault" migrations; the index covers the workspace, chat and bot columns of
  // openApproval's lookup.
  return {{"vault", 2, R"SQL(
CREATE TABLE vault_approvals (
  approval_id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL,
  chat_id TEXT NOT NULL,
  bot_id TEXT NOT NULL,
  command TEXT NOT NULL,
  decider TEXT NOT NULL,
  asked_at INTEGER NOT NULL
);
CREATE INDEX vault_approvals_by_chat ON vault_approvals (workspace_id, chat_id, bot_id);
)SQL"}};
}

}  // namespace murra::cloud
