/*
 * Gives bots read_file and write_file tools that send file requests to the runner on the bot's
 * computer. readFile and writeNow build a request and a step and hand both to fileCall. fileCall
 * posts the step, sends the request through the runner hub and waits with a margin. It then turns
 * the outcome into the step's final state and the model's text. writeFile sends at once when the
 * bot's askWrites is off and otherwise posts an approval card; writeApprovedFile re-enters once
 * approved, reusing the stored step index.
 */
#include "areas/computers/file_tools.h"

#include "areas/bots/bot_rules.h"
#include "areas/chats/chat_store.h"
#include "areas/computers/bot_steps.h"
#include "areas/computers/computer_approval.h"
#include "areas/computers/runner_hub.h"
#include "areas/vault/vault.h"
#include "core/secret_mask.h"
#include "core/strict_text.h"

namespace murra::cloud {

namespace {

// This is 1 MiB of UTF-8 bytes, checked in the cloud before anything is sent or any approval is
// asked.
constexpr std::size_t kMaxWriteBytes = 1 << 20;
// The runner answers a file request within this; the cloud waits a little longer.
constexpr int kFileSeconds = 30;
// How much of the content an approval card shows.
constexpr std::size_t kPreviewBytes = 16 * 1024;

bool offered(const ToolContext& c) { return botComputer(c.s, c.workspaceId, c.bot).has_value(); }

// Sizes under 1024 show in bytes; above that they round to the nearest KB. For example, 1536 gives
// (1536 + 512) / 1024 = 2 KB, and 1535 gives 1 KB.
std::string sizeText(std::size_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + " B";
  return std::to_string((bytes + 512) / 1024) + " KB";
}

// What the model hears when the runner refused or failed a request.
std::string refusal(const std::string& code, const std::string& path) {
  std::string quoted = "\"" + path + "\"";
  if (code == "outside_work_folder") {
    return quoted + " lies outside the work folder; only files inside it can be read or written.";
  }
  if (code == "link") return quoted + " is a symbolic link; links are not followed.";
  if (code == "not_found") return "There is no file " + quoted + ".";
  if (code == "not_a_file") return quoted + " is not a regular file.";
  if (code == "binary") return quoted + " is no text file (UTF-8 without control characters).";
  if (code == "too_large") return "The content is larger than 1 MB.";
  if (code == "permission_denied") return "Permission denied for " + quoted + ".";
  if (code == "timeout") return "The computer did not answer in time.";
  if (code == "computer_offline" || code == "computer_removed") return "The computer went away.";
  // Unknown codes are echoed in parentheses, so the model still learns what failed.
  return "The file operation on " + quoted + " failed (" + code + ").";
}

// Sends the request down to the runner and records its step; `finished` reads a success.
ToolOutcome fileCall(const ToolContext& c, const Json& computer, const Json& request, Json step,
                     std::optional<std::size_t> index,
                     const std::function<std::string(const Json& result, Json& step)>& finished) {
  std::string path = request.value("path", "");
  step["state"] = "running";
  index = putStep(c, index, step);
  int64_t started = c.s.now();
  // No job means the hub had no connection to this computer, so the step fails without waiting.
  auto job = runnerHub(c.s).request(c.workspaceId, computer.value("id", ""), request, kFileSeconds);
  if (!job) {
    step["state"] = "failed";
    step["meta"] = bilingual("Computer offline", "computer offline");
    putStep(c, index, step);
    return ToolOutcome::error("The computer \"" + computer.value("name", "") +
                              "\" is offline; nothing was read or written. Tell the people.");
  }
  // The wait is kFileSeconds + 5 = 35 seconds, which leaves the runner its own 30 seconds to
  // answer first.
  JobOutcome outcome = job->wait(std::chrono::seconds(kFileSeconds + 5));
  if (!outcome.finished) {
    // After cancelling, the outcome is read again, since the job may have finished meanwhile. A
    // plain cancellation is renamed "timeout" so the model hears the timeout text.
    runnerHub(c.s).cancel(job->id());
    outcome = job->outcome();
    if (outcome.error == "cancelled") outcome.error = "timeout";
  }
  Json took = durationText(c.s.now() - started);
  // Success needs both an exit code of 0 and an object result; anything else fails, with the
  // runner's error or "failed" when it gave none.
  if (outcome.exitCode && *outcome.exitCode == 0 && outcome.result.is_object()) {
    step["state"] = "done";
    std::string content = finished(outcome.result, step);
    // finished may set the step's meta; its German and English parts are then joined with the
    // duration.
    step["meta"] = joined(took, step.value("meta", Json::object()).value("de", ""),
                          step.value("meta", Json::object()).value("en", ""));
    putStep(c, index, step);
    return {content, false, false};
  }
  std::string code = outcome.error.empty() ? "failed" : outcome.error;
  step["state"] = "failed";
  step["meta"] = joined(took, code, code);
  putStep(c, index, step);
  return ToolOutcome::error(refusal(code, path));
}

ToolOutcome readFile(const ToolContext& c, const Json& arguments) {
  auto computer = botComputer(c.s, c.workspaceId, c.bot);
  if (!computer) return ToolOutcome::error("This bot has no computer to read files on.");
  std::string path = arguments["path"].get<std::string>();
  Json step = {{"label", bilingual("Liest " + path, "Reads " + path)}, {"tool", "file"}};
  Json request = {{"type", "read"}, {"path", path}};
  return fileCall(c, *computer, request, step, std::nullopt, [&](const Json& result, Json& s) {
    // The workspace's vault values never reach the model, whatever file holds them.
    SecretMask mask(vaultSecrets(c.s, c.workspaceId));
    std::string content = mask.feed(result.value("content", ""));
    content += mask.finish();
    // The size is the one the runner reports for the file, not the length of the content returned,
    // which may be truncated.
    std::size_t size = result.value("size", std::size_t{0});
    s["meta"] = bilingual(sizeText(size));
    std::string head = "The file \"" + path + "\" (" + std::to_string(size) + " bytes)";
    if (result.value("truncated", false)) head += ", its first 256 KB";
    return head + ":\n" + content;
  });
}

ToolOutcome writeNow(const ToolContext& c, const Json& computer, const Json& arguments,
                     std::optional<std::size_t> index) {
  std::string path = arguments["path"].get<std::string>();
  Json step = {{"label", bilingual("Schreibt " + path, "Writes " + path)}, {"tool", "file"}};
  Json request = {
      {"type", "write"}, {"path", path}, {"content", arguments["content"].get<std::string>()}};
  return fileCall(c, computer, request, step, index, [&](const Json& result, Json& s) {
    std::size_t bytes = result.value("bytes", std::size_t{0});
    s["meta"] = bilingual(sizeText(bytes));
    return "Wrote " + std::to_string(bytes) + " bytes to \"" + path + "\".";
  });
}

ToolOutcome writeFile(const ToolContext& c, const Json& arguments) {
  auto computer = botComputer(c.s, c.workspaceId, c.bot);
  if (!computer) return ToolOutcome::error("This bot has no computer to write files on.");
  std::string path = arguments["path"].get<std::string>();
  std::string content = arguments["content"].get<std::string>();
  // content.size() counts bytes, so a text of fewer than a million characters can still exceed the
  // limit with multibyte UTF-8.
  if (content.size() > kMaxWriteBytes) {
    return ToolOutcome::error("The content is larger than 1 MB; write it in smaller files.");
  }
  // askWrites defaults to true, so a bot without the field asks before every write.
  if (!c.bot.value("askWrites", true)) return writeNow(c, *computer, arguments, std::nullopt);
  std::string where = computer->value("name", "");
  std::string bot = c.bot.value("name", "Bot");
  // The preview is cut to 16 KB of UTF-8, and a final "…" line marks that it was cut.
  std::string shown = cutUtf8(content, kPreviewBytes);
  if (shown.size() < content.size()) shown += "\n…";
  Json card = {
      {"action", "write"},
      {"title", bilingual("Datei auf " + where + " schreiben", "Write a file on " + where)},
      {"body", bilingual(bot + " möchte " + path + " schreiben (" + sizeText(content.size()) + ").",
                         bot + " wants to write " + path + " (" + sizeText(content.size()) + ").")},
      {"preview", bilingual(path + "\n\n" + shown)},
      {"approveLabel", bilingual("Schreiben", "Write")}};
  Json step = {{"label", bilingual("Schreibt " + path, "Writes " + path)},
               {"state", "waiting"},
               {"tool", "file"}};
  return askBeforeCall(c, *computer, "write_file", arguments, step, card);
}

Json pathSchema() { return {{"type", "string"}, {"minLength", 1}, {"maxLength", 4096}}; }

}  // namespace

ToolOutcome writeApprovedFile(const ToolContext& c, const Json& computer, const Json& arguments,
                              std::size_t stepIndex) {
  // The stored step index is passed through, so the waiting step posted with the card becomes the
  // running and then the final step.
  return writeNow(c, computer, arguments, stepIndex);
}

Tool readFileTool() {
  // Offered only to bots with a computer; the path is limited to 1 to 4096 characters.
  return {"read_file",
          "Read a UTF-8 text file in your computer's work folder (a path relative to it). "
          "Answers the content, at most its first 256 KB. Symbolic links are not followed.",
          {{"type", "object"},
           {"properties", {{"path", pathSchema()}}},
           {"required", {"path"}},
           {"additionalProperties", false}},
          readFile,
          offered};
}

Tool writeFileTool() {
  // content has no length bound in the schema; writeFile enforces the 1 MB limit itself.
  return {"write_file",
          "Write a UTF-8 text file in your computer's work folder (a path relative to it), "
          "replacing what it held; missing folders are made. At most 1 MB. When your writes "
          "need approval, the call posts a card and your answer ends; the result comes to you "
          "later as a new message.",
          {{"type", "object"},
           {"properties", {{"path", pathSchema()}, {"content", {{"type", "string"}}}}},
           {"required", {"path", "content"}},
           {"additionalProperties", false}},
          writeFile,
          offered};
}

}  // namespace murra::cloud
