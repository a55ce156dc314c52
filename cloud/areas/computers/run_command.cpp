/*
 * Implements the run_command reply tool. It finds the bot's computer, then either posts an
 * approval card through askBeforeCall or runs the command at once. runNow checks vault use, writes
 * a terminal step, hands the command to the runner hub and waits for the job's end. It then turns
 * the JobOutcome into the step's final state and a text answer for the model. runApprovedCommand
 * reenters runNow with the index of the step the card left waiting, so that one step goes from
 * waiting to running to done or failed.
 */
#include "areas/computers/run_command.h"

#include <chrono>

#include "areas/bots/bot_rules.h"
#include "areas/chats/chat_store.h"
#include "areas/computers/bot_steps.h"
#include "areas/computers/computer_approval.h"
#include "areas/computers/runner_hub.h"
#include "areas/records/records.h"
#include "areas/vault/vault_use.h"

namespace murra::cloud {

namespace {

constexpr int kDefaultTimeoutSeconds = 120;
// Only the tool's input schema holds timeoutSeconds to this maximum.
constexpr int kMaxTimeoutSeconds = 3600;
// The runner ends the command at its timeout; past this much more the cloud stops waiting.
constexpr int kGraceSeconds = 20;

// Asks the people first: the command waits on an approval card, stored with it.
ToolOutcome askToRun(const ToolContext& c, const Json& computer, const Json& arguments) {
  // The schema lists command as required, so it is present when this runs.
  std::string command = arguments["command"].get<std::string>();
  std::string where = computer.value("name", "");
  std::string bot = c.bot.value("name", "Bot");
  Json card = {
      {"action", "command"},
      {"title", bilingual("Befehl auf " + where + " ausführen", "Run a command on " + where)},
      {"body",
       bilingual(bot + " möchte diesen Befehl ausführen.", bot + " wants to run this command.")},
      {"preview", bilingual(command)},
      {"approveLabel", bilingual("Ausführen", "Run")}};
  // The step is stored with the card as waiting; runApprovedCommand later passes its index back so
  // runNow updates this entry.
  Json step = {{"label", bilingual(command)}, {"state", "waiting"}, {"tool", "terminal"}};
  return askBeforeCall(c, computer, "run_command", arguments, step, card);
}

// Runs the command now; `index` is its step when one is waiting for it already.
ToolOutcome runNow(const ToolContext& c, const Json& computer, const Json& arguments,
                   std::optional<std::size_t> index) {
  std::string command = arguments["command"].get<std::string>();
  int timeout = arguments.value("timeoutSeconds", kDefaultTimeoutSeconds);
  std::string computerId = computer.value("id", "");
  VaultUse vault = vaultUseFor(c.s, c.workspaceId, c.bot, c.chat, command);
  // When vaultGate answers, that outcome is returned before any step is put, so a refused vault
  // use leaves no terminal step behind.
  if (auto stop = vaultGate(c, command, vault)) return *stop;

  Json step = {{"label", bilingual(command)}, {"state", "running"}, {"tool", "terminal"}};
  // putStep answers the step's index, and each later putStep call uses it to rewrite the same
  // entry instead of adding another.
  index = putStep(c, index, step);
  int64_t started = c.s.now();
  auto job = runOnComputer(c.s, c.workspaceId, computerId, command, timeout, vault.env);
  // runOnComputer answers nullptr when no runner stream is attached for the computer in this
  // workspace.
  if (!job) {
    step["state"] = "failed";
    step["meta"] = bilingual("Computer offline", "computer offline");
    putStep(c, index, step);
    return ToolOutcome::error("The computer \"" + computer.value("name", computerId) +
                              "\" is offline; the command did not run. Tell the people.");
  }
  // Vault use is noted only after the command was handed to a runner, so an offline computer
  // records none.
  noteVaultUse(c.s, c.workspaceId, vault, c.bot.value("id", ""));
  // For the default 120 s this waits up to 140 s; the hub's own deadline is timeout plus 15 s, so
  // its sweep usually fails the job with "timeout" before this wait runs out.
  JobOutcome outcome = job->wait(std::chrono::seconds(timeout + kGraceSeconds));
  if (!outcome.finished) {
    runnerHub(c.s).cancel(job->id());
    // If the job ended between the wait and the cancel, cancel changes nothing and outcome() reads
    // what that end recorded.
    outcome = job->outcome();
  }
  Json took = durationText(c.s.now() - started);
  std::string content;
  // An exit code means the command ended by itself; only 0 counts as done.
  if (outcome.exitCode) {
    int code = *outcome.exitCode;
    step["state"] = code == 0 ? "done" : "failed";
    step["meta"] = joined(took, "Exit " + std::to_string(code), "exit " + std::to_string(code));
    content = "Exit status " + std::to_string(code) + ".";
  } else {
    // An end without an exit code and without an error text is reported as a timeout.
    std::string why = outcome.error.empty() ? "timeout" : outcome.error;
    step["state"] = "failed";
    step["meta"] = joined(took, why == "timeout" ? "Zeit abgelaufen" : why,
                          why == "timeout" ? "timed out" : why);
    content = why == "timeout" ? "The command was stopped after " + std::to_string(timeout) +
                                     " seconds (timeout)."
                               : "The command did not finish: " + why + ".";
  }
  putStep(c, index, step);
  if (outcome.cut) content += " Output beyond 1 MB was cut.";
  if (!vault.notice.empty()) content += " " + vault.notice;
  content += outcome.tail.empty() ? "\nNo output."
                                  : "\nLast output (up to 8,000 characters):\n" + outcome.tail;
  // The second field marks the answer as an error exactly when the step ended failed.
  return {content, step["state"] == "failed", false};
}

ToolOutcome runCommand(const ToolContext& c, const Json& arguments) {
  auto computer = botComputer(c.s, c.workspaceId, c.bot);
  if (!computer) return ToolOutcome::error("This bot has no computer to run commands on.");
  // A bot without an askCommands field is treated as asking, so commands need approval unless it
  // is set to false.
  if (c.bot.value("askCommands", true)) return askToRun(c, *computer, arguments);
  return runNow(c, *computer, arguments, std::nullopt);
}

}  // namespace

ToolOutcome runApprovedCommand(const ToolContext& c, const Json& computer, const Json& arguments,
                               std::size_t stepIndex) {
  return runNow(c, computer, arguments, stepIndex);
}

Tool runCommandTool() {
  return {"run_command",
          "Run a shell command (sh -c) on your computer, in its work folder. Answers the exit "
          "status and the last 8,000 characters of the output. The people of the chat can "
          "watch it live. When your commands need approval, the call posts a card and your "
          "answer ends; the result comes to you later as a new message.",
          {{"type", "object"},
           {"properties",
            {{"command", {{"type", "string"}, {"minLength", 1}, {"maxLength", 10000}}},
             {"timeoutSeconds",
              {{"type", "integer"}, {"minimum", 1}, {"maximum", kMaxTimeoutSeconds}}}}},
           {"required", {"command"}},
           {"additionalProperties", false}},
          runCommand,
          [](const ToolContext& c) { return botComputer(c.s, c.workspaceId, c.bot).has_value(); }};
}

}  // namespace murra::cloud
