#include "models/anthropic_messages.h"

#include "core/json_limits.h"
#include "http/http_types.h"
#include "models/provider_json.h"

namespace murra::cloud {

HttpCall AnthropicMessages::streamingCall(const ModelRequest& request) const {
  Json messages = Json::array();
  for (auto& [role, text] : request.turns) messages.push_back({{"role", role}, {"content", text}});
  HttpCall call;
  call.method = "POST";
  call.headers = {"content-type: application/json", "accept: text/event-stream"};
  call.url = request.baseUrl + "/v1/messages";
  call.body = dumpJson(Json{{"model", request.model},
                            {"max_tokens", 4096},
                            {"system", request.system},
                            {"messages", messages},
                            {"stream", true}});
  return call;
}

void AnthropicMessages::readEvent(const std::string& data, StreamOutcome& out,
                                  const PieceHandler& piece) const {
  Json event = providerJson(data);
  if (!event.is_object()) return;
  std::string type = textOf(event, "type");
  if (type == "message_start") {
    const Json& usage = memberOf(memberOf(event, "message"), "usage");
    out.inputTokens = countOf(usage, "input_tokens", 0);
    out.outputTokens = countOf(usage, "output_tokens", 0);
  } else if (type == "content_block_delta") {
    const Json& delta = memberOf(event, "delta");
    if (textOf(delta, "type") == "text_delta" && memberOf(delta, "text").is_string()) {
      piece(delta["text"].get<std::string>());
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
