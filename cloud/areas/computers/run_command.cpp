#include "areas/computers/run_command.h"

#include <chrono>
#include <cstdio>

#include "areas/bots/bot_rules.h"
#include "areas/chats/chat_store.h"
#include "areas/computers/runner_hub.h"
#include "areas/records/records.h"
#include "areas/vault/vault_use.h"

namespace murra::cloud {

namespace {

constexpr int kDefaultTimeoutSeconds = 120;
constexpr int kMaxTimeoutSeconds = 3600;
// The runner ends the command at its timeout; past this much more the cloud stops waiting.
constexpr int kGraceSeconds = 20;

// "1,5 s" / "1.5 s": how long the command took.
Json durationText(int64_t ms) {
  char de[32];
  char en[32];
  std::snprintf(de, sizeof de, "%lld,%lld s", static_cast<long long>(ms / 1000),
                static_cast<long long>(ms % 1000 / 100));
  std::snprintf(en, sizeof en, "%lld.%lld s", static_cast<long long>(ms / 1000),
                static_cast<long long>(ms % 1000 / 100));
  return {{"de", de}, {"en", en}};
}

Json joined(const Json& a, const std::string& de, const std::string& en) {
  return {{"de", a["de"].get<std::string>() + " · " + de},
          {"en", a["en"].get<std::string>() + " · " + en}};
}

// Adds or replaces this call's step in the reply's one "steps" message; answers the step's index.
std::size_t putStep(const ToolContext& c, std::optional<std::size_t> index, const Json& step) {
  std::string& id = *c.stepsMessageId;
  std::optional<Json> message;
  if (!id.empty()) message = getRecord(c.s, c.workspaceId, "message", id);
  if (!message || !message->is_object()) {
    Json created = appendMessage(c.s, c.workspaceId,
                                 {{"chatId", c.chat.value("id", "")},
                                  {"author", c.bot.value("id", "")},
                                  {"kind", "steps"},
                                  {"steps", Json::array({step})}});
    id = created.value("id", "");
    return 0;
  }
  Json& steps = (*message)["steps"];
  if (!steps.is_array()) steps = Json::array();
  std::size_t at = index.value_or(steps.size());
  if (at < steps.size()) {
    steps[at] = step;
  } else {
    at = steps.size();
    steps.push_back(step);
  }
  updateMessage(c.s, c.workspaceId, *message);
  return at;
}

ToolOutcome runCommand(const ToolContext& c, const Json& arguments) {
  auto computer = botComputer(c.s, c.workspaceId, c.bot);
  if (!computer) return ToolOutcome::error("This bot has no computer to run commands on.");
  if (c.bot.value("askCommands", true)) {
    // Commands that need a person's approval are not carried out by this cloud yet.
    return ToolOutcome::error(
        "Commands on this bot need a person's approval first, and this cloud cannot ask for "
        "that yet. Tell the people that a person who manages the computer has to turn off "
        "\"ask before commands\" for you to run commands.");
  }
  std::string command = arguments["command"].get<std::string>();
  int timeout = arguments.value("timeoutSeconds", kDefaultTimeoutSeconds);
  std::string computerId = computer->value("id", "");
  VaultUse vault = vaultUseFor(c.s, c.workspaceId, c.bot, c.chat, command);
  if (auto stop = vaultGate(c, command, vault)) return *stop;

  Json step = {{"label", bilingual(command)}, {"state", "running"}, {"tool", "terminal"}};
  std::size_t index = putStep(c, std::nullopt, step);
  int64_t started = c.s.now();
  auto job = runOnComputer(c.s, c.workspaceId, computerId, command, timeout, vault.env);
  if (!job) {
    step["state"] = "failed";
    step["meta"] = bilingual("Computer offline", "computer offline");
    putStep(c, index, step);
    return ToolOutcome::error("The computer \"" + computer->value("name", computerId) +
                              "\" is offline; the command did not run. Tell the people.");
  }
  noteVaultUse(c.s, c.workspaceId, vault, c.bot.value("id", ""));
  JobOutcome outcome = job->wait(std::chrono::seconds(timeout + kGraceSeconds));
  if (!outcome.finished) {
    runnerHub(c.s).cancel(job->id());
    outcome = job->outcome();
  }
  Json took = durationText(c.s.now() - started);
  std::string content;
  if (outcome.exitCode) {
    int code = *outcome.exitCode;
    step["state"] = code == 0 ? "done" : "failed";
    step["meta"] = joined(took, "Exit " + std::to_string(code), "exit " + std::to_string(code));
    content = "Exit status " + std::to_string(code) + ".";
  } else {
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
  return {content, step["state"] == "failed", false};
}

}  // namespace

Tool runCommandTool() {
  return {"run_command",
          "Run a shell command (sh -c) on your computer, in its work folder. Answers the exit "
          "status and the last 8,000 characters of the output. The people of the chat can "
          "watch it live.",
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
