/*
 * Builds the streaming request for an OpenAI-style chat completions endpoint and reads back the
 * data of each server-sent event of its answer. streamingCall turns the system prompt, the turns
 * and the tools into one JSON body. readEvent is then called once per event and updates the shared
 * StreamOutcome with token counts, an error or the end, and passes text on through the piece
 * handler. Tool calls arrive in pieces and are gathered by their index through out.callAt and
 * appendArguments.
 */
#include "models/openai_chat.h"

#include "core/json_limits.h"
#include "http/http_types.h"
#include "models/provider_json.h"

namespace murra::cloud {

namespace {

// One turn as chat messages: the results of tool calls travel as "tool" messages of their
// own, an assistant's calls as its "tool_calls".
void appendTurn(const Turn& turn, Json& messages) {
  // A turn's tool results are pushed before its own text or calls, each as a separate message tied
  // to its call by the call id.
  for (const auto& result : turn.results) {
    messages.push_back(
        {{"role", "tool"}, {"tool_call_id", result.callId}, {"content", result.content}});
  }
  if (turn.calls.empty()) {
    // A turn without results always yields a message, even with empty text; a turn of results only
    // adds one just when it has text.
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
  // The role is always "assistant" here, whatever turn.role holds, and empty text is sent as JSON
  // null rather than "".
  messages.push_back({{"role", "assistant"},
                      {"content", turn.text.empty() ? Json() : Json(turn.text)},
                      {"tool_calls", calls}});
}

}  // namespace

HttpCall OpenAiChat::streamingCall(const ModelRequest& request) const {
  Json messages = Json::array();
  // The system message always comes first, even when request.system is empty.
  messages.push_back({{"role", "system"}, {"content", request.system}});
  for (const auto& turn : request.turns) appendTurn(turn, messages);
  // include_usage asks the server for token counts, which readEvent reads from the event's "usage"
  // member.
  Json body = {{"model", request.model},
               {"messages", messages},
               {"stream", true},
               {"stream_options", {{"include_usage", true}}}};
  // Without tools the body has no "tools" member at all.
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
  call.body = dumpJson(body);
  return call;
}

void OpenAiChat::readEvent(const std::string& data, StreamOutcome& out,
                           const PieceHandler& piece) const {
  // The end marker is not JSON, so it is checked before parsing.
  if (data == "[DONE]") {
    out.finished = true;
    return;
  }
  Json event = providerJson(data);
  // Oversized or unparsable data comes back as a non-object, so such an event is skipped instead
  // of ending the stream.
  if (!event.is_object()) return;
  if (event.contains("error")) {
    const Json& error = event["error"];
    // An object error gives its "message" text; any other value is sent on as its JSON text; an
    // empty result becomes "error".
    std::string message = error.is_object() ? textOf(error, "message") : dumpJson(error);
    out.error = message.empty() ? "error" : message;
    return;
  }
  const Json& usage = memberOf(event, "usage");
  // countOf keeps the previous count when the member is absent, so events without usage leave the
  // totals as they were.
  out.inputTokens = countOf(usage, "prompt_tokens", out.inputTokens);
  out.outputTokens = countOf(usage, "completion_tokens", out.outputTokens);
  const Json& choices = memberOf(event, "choices");
  // Only the first choice is read.
  if (!choices.is_array() || choices.empty()) return;
  const Json& delta = memberOf(choices[0], "delta");
  const Json& content = memberOf(delta, "content");
  // Null or empty content is not passed to the handler.
  if (content.is_string() && !content.get<std::string>().empty()) {
    piece(content.get<std::string>());
  }
  const Json& toolCalls = memberOf(delta, "tool_calls");
  if (!toolCalls.is_array()) return;
  for (const auto& part : toolCalls) {
    if (!part.is_object()) continue;
    // Pieces of one call share its index; a server that numbers none sends each call whole.
    int64_t index = memberOf(part, "index").is_number_integer()
                        ? part["index"].get<int64_t>()
                        : static_cast<int64_t>(out.calls.size());
    // Without an index the part takes the next free slot, e.g. index 2 when two calls are already
    // gathered.
    ToolCall& call = out.callAt(index);
    // Id and name are set only when non-empty, so later pieces that carry only arguments keep the
    // values from the first piece.
    if (std::string id = textOf(part, "id"); !id.empty()) call.id = id;
    const Json& function = memberOf(part, "function");
    if (std::string name = textOf(function, "name"); !name.empty()) call.name = name;
    appendArguments(call, textOf(function, "arguments"));
  }
}

}  // namespace murra::cloud
