/*
 * Turns a model's reply text into a WakeAnswer, accepting only two exact shapes. The text is
 * trimmed and parsed with size limits. A due answer must carry a non-blank "why", and any extra
 * field refuses the answer. Every refusal is not due and carries a problem text for the log.
 */
#include "areas/wake/wake_answer.h"

#include "core/json_limits.h"
#include "core/strict_text.h"
#include "core/text.h"

namespace murra::cloud {

using Json = nlohmann::json;

WakeAnswer readWakeAnswer(const std::string& text) {
  // Surrounding whitespace and newlines are trimmed first, so an answer with a trailing newline
  // still parses; input over 64 KiB counts as a fault.
  LimitedJson read = parseLimitedJson(trim(text), {64 * 1024, 8});
  const Json& parsed = read.value;
  if (read.fault != JsonFault::none || !parsed.is_object()) {
    return {false, {}, "not a JSON object"};
  }
  auto due = parsed.find("due");
  if (due == parsed.end() || !due->is_boolean()) return {false, {}, "no boolean \"due\""};
  if (!due->get<bool>()) {
    // {"due":false,"why":"x"} is refused too: a not-due answer must be exactly one field.
    if (parsed.size() != 1) return {false, {}, "unexpected fields beside \"due\":false"};
    return {};
  }
  auto why = parsed.find("why");
  if (why == parsed.end() || !why->is_string() || trim(why->get<std::string>()).empty()) {
    return {false, {}, "\"due\":true without a \"why\" text"};
  }
  if (parsed.size() != 2) return {false, {}, "unexpected fields beside \"due\" and \"why\""};
  // The reason is stored trimmed and cut to 2000 bytes on a UTF-8 boundary.
  return {true, cutUtf8(trim(why->get<std::string>()), 2000), {}};
}

}  // namespace murra::cloud
