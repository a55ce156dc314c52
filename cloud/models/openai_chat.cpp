#include "models/openai_chat.h"

#include "http/http_types.h"

namespace murra::cloud {

namespace {

// One turn as chat messages: the results of tool calls travel as "tool" messages of their
// own, an assistant's calls as its "tool_calls".
void appendTurn(const Turn& turn, Json& messages) {
  for (const auto& result : turn.results) {
    messages.push_back(
        {{"role", "tool"}, {"tool_call_id", result.callId}, {"content", result.content}});
  }
  if (turn.calls.empty()) {
    if (turn.results.empty() || !turn.text.empty()) {
      messages.push_back({{"role", turn.role}, {"content", turn.text}});
    }
    return;
  }
  Json calls = Json::array();
  for (const auto& call : turn.calls) {
    calls.push_back({{"id", call.id},
                     {"type", "function"},
                     {"function", {{"name", call.name}, {"arguments", call.arguments}}}});
  }
  messages.push_back({{"role", "assistant"},
                      {"content", turn.text.empty() ? Json() : Json(turn.text)},
                      {"tool_calls", calls}});
}

}  // namespace

HttpCall OpenAiChat::streamingCall(const ModelRequest& request) const {
  Json messages = Json::array();
  messages.push_back({{"role", "system"}, {"content", request.system}});
  for (const auto& turn : request.turns) appendTurn(turn, messages);
  Json body = {{"model", request.model},
               {"messages", messages},
               {"stream", true},
               {"stream_options", {{"include_usage", true}}}};
  if (!request.tools.empty()) {
    Json tools = Json::array();
    for (const auto& tool : request.tools) {
      tools.push_back({{"type", "function"},
                       {"function",
                        {{"name", tool.name},
                         {"description", tool.description},
                         {"parameters", tool.parameters}}}});
    }
    body["tools"] = tools;
  }
  HttpCall call;
  call.method = "POST";
  call.headers = {"content-type: application/json", "accept: text/event-stream"};
  call.url = request.baseUrl + "/chat/completions";
  call.body = body.dump();
  return call;
}

void OpenAiChat::readEvent(const std::string& data, StreamOutcome& out,
                           const PieceHandler& piece) const {
  if (data == "[DONE]") {
    out.finished = true;
    return;
  }
  Json event = Json::parse(data, nullptr, false);
  if (!event.is_object()) return;
  if (event.contains("error")) {
    const Json& error = event["error"];
    out.error = error.is_object() ? error.value("message", "error") : error.dump();
    return;
  }
  if (event.contains("usage") && event["usage"].is_object()) {
    out.inputTokens = event["usage"].value("prompt_tokens", out.inputTokens);
    out.outputTokens = event["usage"].value("completion_tokens", out.outputTokens);
  }
  auto choices = event.find("choices");
  if (choices == event.end() || !choices->is_array() || choices->empty()) return;
  const Json& choice = (*choices)[0];
  if (!choice.is_object() || !choice.contains("delta") || !choice["delta"].is_object()) return;
  const Json& delta = choice["delta"];
  const Json& content = delta.value("content", Json());
  if (content.is_string() && !content.get<std::string>().empty()) {
    piece(content.get<std::string>());
  }
  const Json& toolCalls = delta.value("tool_calls", Json());
  if (!toolCalls.is_array()) return;
  for (const auto& part : toolCalls) {
    if (!part.is_object()) continue;
    // Pieces of one call share its index; a server that numbers none sends each call whole.
    int64_t index = part.contains("index") && part["index"].is_number_integer()
                        ? part["index"].get<int64_t>()
                        : static_cast<int64_t>(out.calls.size());
    ToolCall& call = out.callAt(index);
    if (std::string id = textMember(part, "id"); !id.empty()) call.id = id;
    const Json& function = part.value("function", Json());
    if (std::string name = textMember(function, "name"); !name.empty()) call.name = name;
    call.arguments += textMember(function, "arguments");
  }
}

}  // namespace murra::cloud
