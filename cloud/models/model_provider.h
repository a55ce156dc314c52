// The one interface the reply engine speaks to a model through: a provider turns a request into
// a streaming HTTP call and reads the server-sent events of its answer. One file per streaming
// format: anthropic_messages.cpp (Claude) and openai_chat.cpp (every OpenAI-compatible server).
// Both carry tools: the request offers them, the answer may call them beside its text, and the
// next request hands back their results.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "http/http_types.h"
#include "models/model_http.h"

namespace murra::cloud {

// A tool as the model is offered it.
struct ToolSpec {
  std::string name;
  std::string description;
  Json parameters;  // JSON schema of the arguments (an object)
};

// A call of a tool as the model streamed it.
struct ToolCall {
  std::string id;
  std::string name;
  std::string arguments;  // JSON text as the model wrote it, not necessarily valid
};

// What carrying out a call gave, as it goes back to the model.
struct ToolResult {
  std::string callId;
  std::string name;
  std::string content;
  bool isError = false;
};

// One turn of the exchange. An assistant turn may call tools; the user turn after it answers
// every one of those calls with a result.
struct Turn {
  std::string role;  // "user" or "assistant"
  std::string text;
  std::vector<ToolCall> calls;      // assistant turns only
  std::vector<ToolResult> results;  // user turns only
};

struct ModelRequest {
  std::string baseUrl;  // the provider's API address, no trailing slash
  std::string model;    // the provider's own model name
  std::string system;   // who the bot is
  std::vector<Turn> turns;
  std::vector<ToolSpec> tools;  // none: the request offers no tools
};

// What one provider stream produced.
struct StreamOutcome {
  std::string text;
  std::vector<ToolCall> calls;  // in the order the stream began them
  int64_t inputTokens = 0;
  int64_t outputTokens = 0;
  bool finished = false;  // the provider said the answer is complete
  std::string error;      // the provider's own error, when it sent one
  // The stream's own index of each call begun so far -> its place in `calls`.
  std::map<int64_t, std::size_t> callSlots;

  // The call the stream numbers `index`, begun when new (id and name may follow later).
  ToolCall& callAt(int64_t index);
};

using PieceHandler = std::function<void(const std::string& text)>;

class ModelProvider {
 public:
  virtual ~ModelProvider() = default;
  // The POST that asks for a streamed answer (address, body and content headers; the caller
  // adds the key's headers and the time limits).
  virtual HttpCall streamingCall(const ModelRequest& request) const = 0;
  // Reads the data of one server-sent event into `out`, handing each text piece to `piece`.
  virtual void readEvent(const std::string& data, StreamOutcome& out,
                         const PieceHandler& piece) const = 0;
};

// The provider for a provider id: "anthropic" speaks Messages, every other id chat completions.
const ModelProvider& modelProvider(const std::string& provider);

// Adds a streamed piece of a call's arguments; past the size one event may have, the rest is
// dropped, so the arguments no longer parse and the model is told so.
void appendArguments(ToolCall& call, std::string_view piece);

// Whether an error answer refuses the tools of the request: HTTP 400 whose text names tools
// or functions (servers and models without tool use answer so).
bool refusesTools(const HttpResult& result);

// Cuts "event:"/"data:" frames off a server-sent event stream and hands each to `onFrame`.
class SseReader {
 public:
  explicit SseReader(std::function<void(const std::string&, const std::string&)> onFrame)
      : onFrame_(std::move(onFrame)) {}
  // False once a frame grows past the limit without ending.
  bool feed(std::string_view chunk);

 private:
  std::function<void(const std::string&, const std::string&)> onFrame_;
  std::string buffer_;
};

}  // namespace murra::cloud
