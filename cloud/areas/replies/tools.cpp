/*
 * Holds the tools a bot may call during a reply and checks each call against its tool's
 * JSON-schema-like parameters before running it. ToolRegistry keeps one tool per name under a
 * mutex. offered lists the tools a context may see. call looks a tool up, checks again that it is
 * offered, parses and validates the arguments, and turns any failure into an error outcome the
 * model can read. argumentProblem walks the schema and the value together and reports the first
 * problem as one phrase.
 */
#include "areas/replies/tools.h"

#include <algorithm>

#include "core/text.h"
#include "models/provider_json.h"

namespace murra::cloud {

namespace {

// Arguments longer than this are refused unread; a file write of up to 1 MB fits.
constexpr std::size_t kMaxArgumentBytes = 1 << 20;

bool hasType(const Json& value, const std::string& type) {
  if (type == "object") return value.is_object();
  if (type == "string") return value.is_string();
  if (type == "integer") return value.is_number_integer();
  if (type == "number") return value.is_number();
  if (type == "boolean") return value.is_boolean();
  if (type == "array") return value.is_array();
  if (type == "null") return value.is_null();
  // Unknown type names are accepted rather than refused.
  return true;
}

// The top level is called "the arguments" in messages.
std::string named(const std::string& path) { return path.empty() ? "the arguments" : path; }

}  // namespace

// Handles type, enum, minLength and maxLength in characters, minimum and maximum, items, required,
// properties, and additionalProperties false; a schema that is not an object allows anything.
std::string argumentProblem(const Json& schema, const Json& value, const std::string& path) {
  if (!schema.is_object()) return {};
  std::string type = schema.value("type", "");
  // Example: type "integer" with the value 2.5 gives "the arguments must be of type integer".
  if (!type.empty() && !hasType(value, type)) return named(path) + " must be of type " + type;
  if (schema.contains("enum") && schema["enum"].is_array()) {
    const Json& choices = schema["enum"];
    // Choices are compared by JSON equality, so "1" does not match 1.
    if (std::find(choices.begin(), choices.end(), value) == choices.end()) {
      return named(path) + " must be one of " + choices.dump();
    }
  }
  if (value.is_string()) {
    // Lengths count characters, not bytes, so "ä" counts as 1.
    long length = utf8Length(value.get<std::string>());
    if (schema.contains("minLength") && length < schema["minLength"].get<long>()) {
      return named(path) + " must have at least " + schema["minLength"].dump() + " characters";
    }
    if (schema.contains("maxLength") && length > schema["maxLength"].get<long>()) {
      return named(path) + " must have at most " + schema["maxLength"].dump() + " characters";
    }
  }
  if (value.is_number()) {
    double n = value.get<double>();
    if (schema.contains("minimum") && n < schema["minimum"].get<double>()) {
      return named(path) + " must be at least " + schema["minimum"].dump();
    }
    if (schema.contains("maximum") && n > schema["maximum"].get<double>()) {
      return named(path) + " must be at most " + schema["maximum"].dump();
    }
  }
  if (value.is_array() && schema.contains("items")) {
    // Items are checked in order, and the first failing one answers, named like "tags[2]".
    for (std::size_t i = 0; i < value.size(); ++i) {
      std::string problem =
          argumentProblem(schema["items"], value[i], named(path) + "[" + std::to_string(i) + "]");
      if (!problem.empty()) return problem;
    }
  }
  if (value.is_object()) {
    const Json properties = schema.value("properties", Json::object());
    // Required keys are checked before any property, so a missing key is reported ahead of a wrong
    // one.
    for (const auto& required : schema.value("required", Json::array())) {
      if (required.is_string() && !value.contains(required.get<std::string>())) {
        std::string key = required.get<std::string>();
        return (path.empty() ? key : path + "." + key) + " is missing";
      }
    }
    // Keys without a schema pass unless additionalProperties is exactly false; nested paths join
    // with dots, as in "options.limit".
    for (const auto& [key, member] : value.items()) {
      std::string at = path.empty() ? key : path + "." + key;
      if (properties.is_object() && properties.contains(key)) {
        std::string problem = argumentProblem(properties[key], member, at);
        if (!problem.empty()) return problem;
      } else if (schema.contains("additionalProperties") &&
                 schema["additionalProperties"] == false) {
        return at + " is not expected";
      }
    }
  }
  return {};
}

void ToolRegistry::add(Tool tool) {
  std::lock_guard lock(mutex_);
  auto same = [&](const Tool& t) { return t.name == tool.name; };
  // A tool whose name is taken replaces the old one and moves to the end of the list.
  tools_.erase(std::remove_if(tools_.begin(), tools_.end(), same), tools_.end());
  tools_.push_back(std::move(tool));
}

std::vector<ToolSpec> ToolRegistry::offered(const ToolContext& context) const {
  std::lock_guard lock(mutex_);
  std::vector<ToolSpec> specs;
  for (const auto& tool : tools_) {
    // A tool without offeredTo is offered in every context.
    if (!tool.offeredTo || tool.offeredTo(context)) {
      specs.push_back({tool.name, tool.description, tool.parameters});
    }
  }
  return specs;
}

ToolOutcome ToolRegistry::call(const ToolContext& context, const ToolCall& call) const {
  Tool tool;
  {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(tools_.begin(), tools_.end(),
                           [&](const Tool& t) { return t.name == call.name; });
    if (it != tools_.end()) tool = *it;
  }
  // A tool that is missing, or not offered in this context, is refused in the same words, so the
  // model cannot call a tool it was not given.
  if (!tool.run || (tool.offeredTo && !tool.offeredTo(context))) {
    return ToolOutcome::error("There is no tool \"" + call.name + "\" here.");
  }
  // The size is checked on the raw text, before any parsing.
  if (call.arguments.size() > kMaxArgumentBytes) {
    return ToolOutcome::error("The arguments are too long.");
  }
  // A call without arguments means an empty object (Messages sends none for that).
  std::string text = trim(call.arguments);
  Json arguments = text.empty() ? Json::object() : providerJson(text);
  if (arguments.is_discarded()) return ToolOutcome::error("The arguments are not valid JSON.");
  if (std::string problem = argumentProblem(tool.parameters, arguments); !problem.empty()) {
    return ToolOutcome::error("Invalid arguments: " + problem + ".");
  }
  try {
    // Exceptions from a tool become error outcomes, so one failing tool does not end the reply; an
    // HttpError shows its code, and its message when there is one.
    return tool.run(context, arguments);
  } catch (const HttpError& e) {
    return ToolOutcome::error(e.message.empty() ? e.code : e.code + ": " + e.message);
  } catch (const std::exception& e) {
    return ToolOutcome::error(std::string("The tool failed: ") + e.what());
  }
}

ToolRegistry& replyTools(Services& s) {
  return s.shared<ToolRegistry>([] { return std::make_unique<ToolRegistry>(); });
}

}  // namespace murra::cloud
