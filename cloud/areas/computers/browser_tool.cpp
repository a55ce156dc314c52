/*
 * Gives bots a browser tool that sends one checked action per call to the Chromium on the bot's
 * computer, through the browser hub. useBrowser validates the arguments and waits while a person
 * holds the browser. It records the call as a step, keeping the index putStep returns and passing
 * it back with each later state (waiting, running, done or failed). It then hands the action to
 * the hub and turns the result or error code into the text the model reads. Only a "read" answers
 * with page text and clickable items, with vault values masked; every other action answers with
 * the page line alone.
 */
#include "areas/computers/browser_tool.h"

#include <chrono>

#include "areas/bots/bot_rules.h"
#include "areas/chats/chat_store.h"
#include "areas/computers/bot_steps.h"
#include "areas/computers/browser_actions.h"
#include "areas/computers/browser_hub.h"
#include "areas/vault/vault.h"
#include "core/secret_mask.h"
#include "core/text.h"

namespace murra::cloud {

namespace {

// A bot waits this long at most for a person to hand the browser back.
constexpr std::chrono::minutes kWaitForPerson{10};

// Builds the bilingual label shown on the bot's step. Any kind not matched below, "read" included,
// ends as "Reads the page". For example, a click with x 10 and y 20 becomes "Clicks at 10, 20".
Json stepLabel(const Json& action) {
  std::string kind = action.value("action", "");
  if (kind == "open") {
    std::string url = action.value("url", "");
    return bilingual("Öffnet " + url, "Opens " + url);
  }
  if (kind == "click") {
    std::string at =
        std::to_string(action.value("x", 0)) + ", " + std::to_string(action.value("y", 0));
    return bilingual("Klickt bei " + at, "Clicks at " + at);
  }
  if (kind == "type") {
    // What a bot types may be a password: the step names only how much.
    std::string n = std::to_string(utf8Length(action.value("text", "")));
    return bilingual("Tippt " + n + " Zeichen", "Types " + n + " characters");
  }
  if (kind == "key") {
    std::string key = action.value("key", "");
    return bilingual("Drückt " + key, "Presses " + key);
  }
  if (kind == "scroll") {
    // Only a negative dy reads as up, so a dy of 0 or a missing dy is labelled as scrolling down.
    return action.value("dy", 0) < 0 ? bilingual("Scrollt nach oben", "Scrolls up")
                                     : bilingual("Scrollt nach unten", "Scrolls down");
  }
  if (kind == "back") return bilingual("Geht zurück", "Goes back");
  return bilingual("Liest die Seite", "Reads the page");
}

// Keeps the text before the first space; a name with no space comes back whole, since find gives
// npos and substr then takes everything. "Ana Lind" becomes "Ana".
std::string firstName(const std::string& name) { return name.substr(0, name.find(' ')); }

// A missing url falls back to about:blank and a missing title to empty quotes, so the line is
// always complete.
std::string pageLine(const Json& result) {
  return "The browser shows " + result.value("url", std::string("about:blank")) + " (\"" +
         result.value("title", std::string()) + "\").";
}

// What the model reads of the page: its text and where to click, vault values masked.
std::string readAnswer(const ToolContext& c, const Json& result) {
  std::string text = pageLine(result) + "\nText of the page:\n" + result.value("text", "");
  // Without "items", an empty array stands in and the list section is skipped; a non-array value
  // is skipped the same way.
  const Json& items = result.contains("items") ? result["items"] : Json::array();
  if (items.is_array() && !items.empty()) {
    text += "\n\nThings to click or type into (kind, label, x, y):";
    for (const Json& item : items) {
      // Entries that are not objects are passed over rather than failing the whole read.
      if (!item.is_object()) continue;
      text += "\n- " + item.value("kind", "") + " \"" + item.value("label", "") + "\" at " +
              std::to_string(item.value("x", 0)) + ", " + std::to_string(item.value("y", 0));
    }
  }
  // Masking runs last, over the fully assembled text, so the page text and the item labels are
  // both covered; feed's output and then finish's output are joined in that order.
  SecretMask mask(vaultSecrets(c.s, c.workspaceId));
  std::string masked = mask.feed(text);
  return masked + mask.finish();
}

// Turns the hub's error code into what the model hears. Offline and removed share one message, and
// a navigation failure adds the runner's detail plus the page the browser ended on. Any unknown
// code is echoed in parentheses.
std::string failureText(const std::string& error, const Json& result) {
  if (error == "computer_offline" || error == "computer_removed") {
    return "The computer is offline; the browser did nothing. Tell the people.";
  }
  if (error == "no_browser") return "The computer has no browser (Chromium is not installed).";
  if (error == "timeout") return "The browser did not answer within 20 seconds.";
  if (error == "navigation_failed") {
    return "The page did not load (" + result.value("detail", std::string("error")) + "). " +
           pageLine(result);
  }
  return "The browser failed (" + error + ").";
}

ToolOutcome useBrowser(const ToolContext& c, const Json& arguments) {
  auto computer = botComputer(c.s, c.workspaceId, c.bot);
  if (!computer) return ToolOutcome::error("This bot has no computer with a browser.");
  std::string problem;
  // The returned action is only trusted when problem stays empty; any non-empty problem refuses
  // the call before a step is posted.
  Json action = checkedBrowserAction(arguments, true, problem);
  if (!problem.empty()) return ToolOutcome::error("Invalid browser call: " + problem + ".");

  Json step = {{"label", stepLabel(action)}, {"state", "running"}, {"tool", "browser"}};
  std::optional<std::size_t> index;
  BrowserHub& browsers = browserHub(c.s);
  // A person steering the browser has it to themselves; the bot waits until they are done.
  bool free =
      browsers.waitForBots(computer->value("id", ""), kWaitForPerson, [&](const Json& control) {
        std::string who = firstName(control.value("name", ""));
        Json waiting = step;
        waiting["state"] = "waiting";
        waiting["meta"] = bilingual("wartet auf " + who, "waiting for " + who);
        // The callback may fire while the bot is waiting; index keeps what putStep returned, so
        // the later running, done or failed state rewrites this same waiting step.
        index = putStep(c, index, waiting);
      });
  // If the wait ran out, the step is marked failed. It reuses the waiting step's index, or gets a
  // fresh one when no waiting step was ever posted.
  if (!free) {
    step["state"] = "failed";
    step["meta"] = bilingual("Browser belegt", "browser busy");
    putStep(c, index, step);
    return ToolOutcome::error(
        "A person has been steering the browser for 10 minutes; try again later or ask them.");
  }
  index = putStep(c, index, step);
  // The call is timed from here, so the duration shown on the step excludes the time spent waiting
  // for a person.
  int64_t started = c.s.now();
  BrowserOutcome outcome =
      browsers.call(c.workspaceId, *computer, action, {"bot", c.bot.value("id", "")});
  Json took = durationText(c.s.now() - started);
  if (!outcome.error.empty()) {
    step["state"] = "failed";
    // The raw error code serves as both the German and the English text of the step's meta.
    step["meta"] = joined(took, outcome.error, outcome.error);
    putStep(c, index, step);
    return ToolOutcome::error(failureText(outcome.error, outcome.result));
  }
  step["state"] = "done";
  step["meta"] = took;
  putStep(c, index, step);
  // Only "read" returns the page's content; every other action answers "Done." followed by the
  // page line.
  if (action.value("action", "") == "read") return {readAnswer(c, outcome.result), false, false};
  return {"Done. " + pageLine(outcome.result), false, false};
}

}  // namespace

// The schema bounds x to 0–1279 and y to 0–799, matching the 1280 x 800 page named in the
// description. The last lambda offers the tool only when botComputer finds a computer for the bot.
Tool browserTool() {
  return {"browser",
          "Use the web browser on your computer (Chromium, a 1280 x 800 page). One action per "
          "call: \"open\" with url (http or https), \"click\" with x (0-1279) and y (0-799) in "
          "page pixels, \"type\" with text (into the focused field; click into it first), "
          "\"key\" with key Enter or Tab, \"scroll\" with dy (pixels, negative is up), \"back\", "
          "and \"read\", which answers the page's text and the centres of its links, buttons "
          "and fields. The people of the chat see each page; while a person steers the browser, "
          "the call waits until they hand it back.",
          {{"type", "object"},
           {"properties",
            {{"action",
              {{"type", "string"},
               {"enum", {"open", "click", "type", "key", "scroll", "back", "read"}}}},
             {"url", {{"type", "string"}, {"minLength", 1}, {"maxLength", 4096}}},
             {"x", {{"type", "integer"}, {"minimum", 0}, {"maximum", 1279}}},
             {"y", {{"type", "integer"}, {"minimum", 0}, {"maximum", 799}}},
             {"text", {{"type", "string"}, {"minLength", 1}, {"maxLength", 2000}}},
             {"key", {{"type", "string"}, {"enum", {"Enter", "Tab"}}}},
             {"dy", {{"type", "integer"}, {"minimum", -10000}, {"maximum", 10000}}}}},
           {"required", {"action"}},
           {"additionalProperties", false}},
          useBrowser,
          [](const ToolContext& c) { return botComputer(c.s, c.workspaceId, c.bot).has_value(); }};
}

}  // namespace murra::cloud
