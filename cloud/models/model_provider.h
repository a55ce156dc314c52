// The one interface the reply engine speaks to a model through: a provider turns a request into
// a streaming HTTP call and reads the server-sent events of its answer. One file per streaming
// format: anthropic_messages.cpp (Claude) and openai_chat.cpp (every OpenAI-compatible server).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "models/model_http.h"

namespace murra::cloud {

struct ModelRequest {
  std::string baseUrl;  // the provider's API address, no trailing slash
  std::string model;    // the provider's own model name
  std::string system;   // who the bot is
  std::vector<std::pair<std::string, std::string>> turns;  // role ("user"/"assistant"), text
};

// What one provider stream produced.
struct StreamOutcome {
  std::string text;
  int64_t inputTokens = 0;
  int64_t outputTokens = 0;
  bool finished = false;  // the provider said the answer is complete
  std::string error;      // the provider's own error, when it sent one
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
