#include "models/anthropic_messages.h"

#include "core/json_limits.h"
#include "http/http_types.h"
#include "models/provider_json.h"

namespace murra::cloud {

namespace {

// A call's arguments as the object Messages wants back in the history; the model's own text
// when it was an object, else an empty object (its result already said what was wrong).
Json inputOf(const ToolCall& call) {
  Json input = providerJson(call.arguments);
  return input.is_object() ? input : Json::object();
}

// A turn's content: plain text, or blocks when it calls tools or answers calls. Results come
// first in a user turn, as Messages requires.
Json contentOf(const Turn& turn) {
  if (turn.calls.empty() && turn.results.empty()) return turn.text;
  Json blocks = Json::array();
  for (const auto& result : turn.results) {
    Json block = {
        {"type", "tool_result"}, {"tool_use_id", result.callId}, {"content", result.content}};
    if (result.isError) block["is_error"] = true;
    blocks.push_back(block);
  }
  if (!turn.text.empty()) blocks.push_back({{"type", "text"}, {"text", turn.text}});
  for (const auto& call : turn.calls) {
    blocks.push_back(
        {{"type", "tool_use"}, {"id", call.id}, {"name", call.name}, {"input", inputOf(call)}});
  }
  return blocks;
}

}  // namespace

HttpCall AnthropicMessages::streamingCall(const ModelRequest& request) const {
  Json messages = Json::array();
  for (const auto& turn : request.turns) {
    messages.push_back({{"role", turn.role}, {"content", contentOf(turn)}});
  }
  Json body = {{"model", request.model},
               {"max_tokens", 4096},
               {"system", request.system},
               {"messages", messages},
               {"stream", true}};
  if (!request.tools.empty()) {
    Json tools = Json::array();
    for (const auto& tool : request.tools) {
      tools.push_back({{"name", tool.name},
                       {"description", tool.description},
                       {"input_schema", tool.parameters}});
    }
    body["tools"] = tools;
  }
  HttpCall call;
  call.method = "POST";
  call.headers = {"content-type: application/json", "accept: text/event-stream"};
  call.url = request.baseUrl + "/v1/messages";
  call.body = dumpJson(body);
  return call;
}

void AnthropicMessages::readEvent(const std::string& data, StreamOutcome& out,
                                  const PieceHandler& piece) const {
  Json event = providerJson(data);
  if (!event.is_object()) return;
  std::string type = textOf(event, "type");
  int64_t index = memberOf(event, "index").is_number_integer() ? event["index"].get<int64_t>() : -1;
  if (type == "message_start") {
    const Json& usage = memberOf(memberOf(event, "message"), "usage");
    out.inputTokens = countOf(usage, "input_tokens", 0);
    out.outputTokens = countOf(usage, "output_tokens", 0);
  } else if (type == "content_block_start") {
    const Json& block = memberOf(event, "content_block");
    if (textOf(block, "type") != "tool_use") return;
    ToolCall& call = out.callAt(index);
    call.id = textOf(block, "id");
    call.name = textOf(block, "name");
    // The input arrives in pieces after this; a server that sends it whole sends it here.
    const Json& input = memberOf(block, "input");
    if (input.is_object() && !input.empty()) call.arguments = dumpJson(input);
  } else if (type == "content_block_delta") {
    const Json& delta = memberOf(event, "delta");
    std::string kind = textOf(delta, "type");
    if (kind == "text_delta" && memberOf(delta, "text").is_string()) {
      piece(delta["text"].get<std::string>());
    } else if (kind == "input_json_delta" && out.callSlots.contains(index)) {
      appendArguments(out.callAt(index), textOf(delta, "partial_json"));
    }
  } else if (type == "message_delta") {
    out.outputTokens = countOf(memberOf(event, "usage"), "output_tokens", out.outputTokens);
  } else if (type == "message_stop") {
    out.finished = true;
  } else if (type == "error") {
    std::string message = textOf(memberOf(event, "error"), "message");
    out.error = message.empty() ? "error" : message;
  }
}

}  // namespace murra::cloud
