/*
 * Checks one browser action from a request body and rebuilds it with only the fields its kind
 * needs, so nothing else the sender put in reaches the runner. Each kind has its own range rule; a
 * broken rule fills `problem`, and the answer then still carries the action name.
 */
#include "areas/computers/browser_actions.h"

#include <cmath>

#include "core/text.h"

namespace murra::cloud {

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr long kMaxText = 2000;
constexpr std::size_t kMaxUrl = 4096;

// Only web pages: a file, data or script address could show what is not the web's to see.
bool webAddress(const std::string& url) {
  std::string lower = toLower(url.substr(0, 8));
  std::size_t rest = 0;
  if (lower.rfind("http://", 0) == 0) rest = 7;
  if (lower.rfind("https://", 0) == 0) rest = 8;
  if (rest == 0 || url.size() <= rest || url.size() > kMaxUrl) return false;
  for (char c : url) {
    // Spaces, control bytes and 0x7f are refused; UTF-8 bytes, read as unsigned above 0x7f, pass.
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
  }
  return true;
}

bool integerIn(const Json& body, const char* key, long min, long max, long& out) {
  auto it = body.find(key);
  if (it == body.end() || !it->is_number()) return false;
  double value = it->get<double>();
  // Whole-valued numbers count: 5.0 passes as 5 and 5.5 fails; for a click, x 1279 passes and 1280
  // fails.
  if (std::floor(value) != value || value < min || value > max) return false;
  out = static_cast<long>(value);
  return true;
}

}  // namespace

Json checkedBrowserAction(const Json& body, bool forBot, std::string& problem) {
  problem.clear();
  // A missing or non-string action becomes "" and ends in the last branch.
  std::string action = body.is_object() && body.contains("action") && body["action"].is_string()
                           ? body["action"].get<std::string>()
                           : "";
  Json out = {{"action", action}};
  if (action == "open") {
    auto url = body.find("url");
    if (url == body.end() || !url->is_string() || !webAddress(url->get<std::string>())) {
      problem = "url must be an http or https address";
    } else {
      out["url"] = *url;
    }
  } else if (action == "click") {
    long x = 0;
    long y = 0;
    if (!integerIn(body, "x", 0, kWidth - 1, x) || !integerIn(body, "y", 0, kHeight - 1, y)) {
      problem = "x must be a whole number from 0 to 1279 and y from 0 to 799";
    } else {
      out["x"] = x;
      out["y"] = y;
    }
  } else if (action == "type") {
    auto text = body.find("text");
    if (text == body.end() || !text->is_string() || text->get<std::string>().empty() ||
        utf8Length(text->get<std::string>()) > kMaxText) {
      problem = "text must have 1 to 2000 characters";
    } else {
      out["text"] = *text;
    }
  } else if (action == "key") {
    auto key = body.find("key");
    if (key == body.end() || !key->is_string() || (*key != "Enter" && *key != "Tab")) {
      problem = "key must be Enter or Tab";
    } else {
      out["key"] = *key;
    }
  } else if (action == "scroll") {
    long dy = 0;
    if (!integerIn(body, "dy", -10000, 10000, dy)) {
      problem = "dy must be a whole number from -10000 to 10000";
    } else {
      out["dy"] = dy;
    }
  } else if (action == "back" || (forBot && action == "read")) {
    // nothing more
  } else {
    problem = forBot ? "action must be open, click, type, key, scroll, back or read"
                     : "action must be open, click, type, key, scroll or back";
  }
  return out;
}

}  // namespace murra::cloud
