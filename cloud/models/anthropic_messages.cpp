#include "models/anthropic_messages.h"

#include "http/http_types.h"

namespace murra::cloud {

HttpCall AnthropicMessages::streamingCall(const ModelRequest& request) const {
  Json messages = Json::array();
  for (auto& [role, text] : request.turns) messages.push_back({{"role", role}, {"content", text}});
  HttpCall call;
  call.method = "POST";
  call.headers = {"content-type: application/json", "accept: text/event-stream"};
  call.url = request.baseUrl + "/v1/messages";
  call.body = Json{
      {"model", request.model},
      {"max_tokens", 4096},
      {"system", request.system},
      {"messages", messages},
      {"stream",
       true}}.dump();
  return call;
}

void AnthropicMessages::readEvent(const std::string& data, StreamOutcome& out,
                                  const PieceHandler& piece) const {
  Json event = Json::parse(data, nullptr, false);
  if (!event.is_object()) return;
  std::string type = event.value("type", "");
  if (type == "message_start" && event.contains("message") && event["message"].is_object()) {
    const Json& usage = event["message"].value("usage", Json::object());
    if (usage.is_object()) {
      out.inputTokens = usage.value("input_tokens", int64_t{0});
      out.outputTokens = usage.value("output_tokens", int64_t{0});
    }
  } else if (type == "content_block_delta" && event.contains("delta") &&
             event["delta"].is_object()) {
    const Json& delta = event["delta"];
    if (delta.value("type", "") == "text_delta" && delta.contains("text") &&
        delta["text"].is_string()) {
      piece(delta["text"].get<std::string>());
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
