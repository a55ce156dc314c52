// The tools a bot may call while it answers. Each is a name, a description for the model, a
// JSON schema of its arguments and a handler; the reply engine offers them, checks the
// arguments against the schema and carries out the calls between rounds. An area adds its
// tools when it is made, one line each:
//
//   replyTools(s).add(rememberTool(s));
//
// A handler runs on a reply worker; what it answers goes back to the model in the next round.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/services.h"
#include "http/http_types.h"
#include "models/model_provider.h"

namespace murra::cloud {

// The reply a tool serves.
struct ToolContext {
  Services& s;
  std::string workspaceId;
  const Json& bot;
  const Json& chat;
  // What the tools of one reply share: the id of its "steps" message once a tool made one.
  std::shared_ptr<std::string> stepsMessageId = std::make_shared<std::string>();
};

// What carrying out a call gave.
struct ToolOutcome {
  std::string content;     // for the model
  bool isError = false;    // the call failed; `content` says why
  bool endsReply = false;  // the reply stops after this call (the bot waits for people)

  static ToolOutcome error(std::string why) { return {std::move(why), true, false}; }
};

struct Tool {
  std::string name;  // letters, digits and _ only (both formats accept that)
  std::string description;
  Json parameters;  // JSON schema of the arguments: an object, see argumentProblem()
  std::function<ToolOutcome(const ToolContext& context, const Json& arguments)> run;
  // Whether the bot of this reply is offered the tool; empty: always.
  std::function<bool(const ToolContext& context)> offeredTo;
};

class ToolRegistry {
 public:
  // Adds a tool; a later tool of the same name replaces the earlier.
  void add(Tool tool);
  // The tools offered in this reply, in the order they were added.
  std::vector<ToolSpec> offered(const ToolContext& context) const;
  // Carries out a call. Malformed arguments, a tool not offered here and a handler that
  // throws all answer an error outcome for the model; nothing escapes.
  ToolOutcome call(const ToolContext& context, const ToolCall& call) const;

 private:
  mutable std::mutex mutex_;
  std::vector<Tool> tools_;
};

// The one tool registry of these services (made on first use).
ToolRegistry& replyTools(Services& s);

// What is wrong with `value` under `schema`, or "" when nothing is. The schema language is the
// part tools use: "type" (object, string, integer, number, boolean, array), "properties",
// "required", "additionalProperties": false, "minLength"/"maxLength" (code points), "enum",
// "items", "minimum"/"maximum".
std::string argumentProblem(const Json& schema, const Json& value, const std::string& path = "");

}  // namespace murra::cloud
