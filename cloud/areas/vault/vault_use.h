// How a command uses the vault. A command names entries as $NAME or ${NAME}; those its bot may
// use go into that command's environment only (never onto its command line). An entry with
// `ask` needs its creator's approval in the chat first: the tool posts a card (action
// "command", decided by the creator alone) and the bot's reply ends; once approved, the same
// command from the same bot in the same chat runs, once per approval.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "areas/replies/tools.h"
#include "core/area.h"

namespace murra::cloud {

struct VaultUse {
  Json env = Json::object();          // names to values, for this command's environment
  std::vector<std::string> entryIds;  // the entries the command uses
  std::vector<std::string> askNames;  // the used entries that ask before every use
  std::string decider;                // who must approve the command first, "" for nobody
  std::string refusal;                // set: the command must not run; tells the bot why
  std::string notice;                 // for the bot: names it wrote that it may not use
};

// The variable names a shell command refers to as $NAME or ${NAME...}, each once, in order.
std::vector<std::string> referencedNames(const std::string& command);

// What `command` of `bot` in `chat` takes from the vault (values included).
VaultUse vaultUseFor(Services& s, const std::string& workspaceId, const Json& bot, const Json& chat,
                     const std::string& command);

// Before the command runs: an outcome that stops it (a refusal, or an approval card posted or
// still pending, which ends the reply), or nullopt when it may run now. An approval that is
// found approved is used up here.
std::optional<ToolOutcome> vaultGate(const ToolContext& context, const std::string& command,
                                     const VaultUse& use);

// After the command started: each used entry gets lastUsedAt and lastUsedBy, and
// "vault.changed" goes out.
void noteVaultUse(Services& s, const std::string& workspaceId, const VaultUse& use,
                  const std::string& botId);

// The part of a bot's instructions that names the entries it may use (names and notes, never
// values); empty for a bot without a computer or without entries.
std::string vaultPromptNote(Services& s, const std::string& workspaceId, const std::string& botId);

// On the ticker: a vault approval whose card expired tells its bot that the command did not
// run; declined and vanished cards are forgotten (a decline already told the bot).
void settleVaultApprovals(Services& s);

std::vector<Migration> vaultUseMigrations();

}  // namespace murra::cloud
