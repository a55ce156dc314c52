#include "models/anthropic_messages.h"

#include "http/http_types.h"

namespace murra::cloud {

namespace {

// A call's arguments as the object Messages wants back in the history; the model's own text
// when it was an object, else an empty object (its result already said what was wrong).
Json inputOf(const ToolCall& call) {
  Json input = Json::parse(call.arguments, nullptr, false);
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
  call.body = body.dump();
  return call;
}

void AnthropicMessages::readEvent(const std::string& data, StreamOutcome& out,
                                  const PieceHandler& piece) const {
  Json event = Json::parse(data, nullptr, false);
  if (!event.is_object()) return;
  std::string type = event.value("type", "");
  int64_t index = event.contains("index") && event["index"].is_number_integer()
                      ? event["index"].get<int64_t>()
                      : -1;
  if (type == "message_start" && event.contains("message") && event["message"].is_object()) {
    const Json& usage = event["message"].value("usage", Json::object());
    if (usage.is_object()) {
      out.inputTokens = usage.value("input_tokens", int64_t{0});
      out.outputTokens = usage.value("output_tokens", int64_t{0});
    }
  } else if (type == "content_block_start" && event.contains("content_block") &&
             event["content_block"].is_object()) {
    const Json& block = event["content_block"];
    if (textMember(block, "type") != "tool_use") return;
    ToolCall& call = out.callAt(index);
    call.id = textMember(block, "id");
    call.name = textMember(block, "name");
    // The input arrives in pieces after this; a server that sends it whole sends it here.
    if (block.contains("input") && block["input"].is_object() && !block["input"].empty()) {
      call.arguments = block["input"].dump();
    }
  } else if (type == "content_block_delta" && event.contains("delta") &&
             event["delta"].is_object()) {
    const Json& delta = event["delta"];
    std::string kind = textMember(delta, "type");
    if (kind == "text_delta" && delta.contains("text") && delta["text"].is_string()) {
      piece(delta["text"].get<std::string>());
    } else if (kind == "input_json_delta" && out.callSlots.contains(index) &&
               delta.contains("partial_json") && delta["partial_json"].is_string()) {
      out.callAt(index).arguments += delta["partial_json"].get<std::string>();
    }
  } else if (type == "message_delta") {
    const Json& usage = event.value("usage", Json::object());
    if (usage.is_object() && usage.contains("output_tokens") &&
        usage["output_tokens"].is_number_integer()) {
      out.outputTokens = usage["output_tokens"].get<int64_t>();
    }
  } else if (type == "message_stop") {
    out.finished = true;
  } else if (type == "error") {
    const Json& error = event.value("error", Json::object());
    out.error = error.is_object() ? error.value("message", "error") : "error";
  }
}

}  // namespace murra::cloud
