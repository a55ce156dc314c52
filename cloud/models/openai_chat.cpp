#include "models/openai_chat.h"

#include "core/json_limits.h"
#include "http/http_types.h"
#include "models/provider_json.h"

namespace murra::cloud {

HttpCall OpenAiChat::streamingCall(const ModelRequest& request) const {
  Json messages = Json::array();
  messages.push_back({{"role", "system"}, {"content", request.system}});
  for (auto& [role, text] : request.turns) messages.push_back({{"role", role}, {"content", text}});
  HttpCall call;
  call.method = "POST";
  call.headers = {"content-type: application/json", "accept: text/event-stream"};
  call.url = request.baseUrl + "/chat/completions";
  call.body = dumpJson(Json{{"model", request.model},
                            {"messages", messages},
                            {"stream", true},
                            {"stream_options", {{"include_usage", true}}}});
  return call;
}

void OpenAiChat::readEvent(const std::string& data, StreamOutcome& out,
                           const PieceHandler& piece) const {
  if (data == "[DONE]") {
    out.finished = true;
    return;
  }
  Json event = providerJson(data);
  if (!event.is_object()) return;
  if (event.contains("error")) {
    const Json& error = event["error"];
    std::string message = error.is_object() ? textOf(error, "message") : dumpJson(error);
    out.error = message.empty() ? "error" : message;
    return;
  }
  const Json& usage = memberOf(event, "usage");
  out.inputTokens = countOf(usage, "prompt_tokens", out.inputTokens);
  out.outputTokens = countOf(usage, "completion_tokens", out.outputTokens);
  const Json& choices = memberOf(event, "choices");
  if (!choices.is_array() || choices.empty()) return;
  const Json& content = memberOf(memberOf(choices[0], "delta"), "content");
  if (content.is_string() && !content.get<std::string>().empty()) {
    piece(content.get<std::string>());
  }
}

}  // namespace murra::cloud
