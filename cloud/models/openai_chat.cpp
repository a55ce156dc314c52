#include "models/openai_chat.h"

#include "http/http_types.h"

namespace murra::cloud {

HttpCall OpenAiChat::streamingCall(const ModelRequest& request) const {
  Json messages = Json::array();
  messages.push_back({{"role", "system"}, {"content", request.system}});
  for (auto& [role, text] : request.turns) messages.push_back({{"role", role}, {"content", text}});
  HttpCall call;
  call.method = "POST";
  call.headers = {"content-type: application/json", "accept: text/event-stream"};
  call.url = request.baseUrl + "/chat/completions";
  call.body = Json{{"model", request.model},
                   {"messages", messages},
                   {"stream", true},
                   {"stream_options", {{"include_usage", true}}}}
                  .dump();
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
  if (!choice.is_object()) return;
  if (choice.contains("delta") && choice["delta"].is_object()) {
    const Json& content = choice["delta"].value("content", Json());
    if (content.is_string() && !content.get<std::string>().empty()) {
      piece(content.get<std::string>());
    }
  }
}

}  // namespace murra::cloud
