/*
 * Holds what both providers share. This includes the slot table that maps a stream's call indexes
 * to places in StreamOutcome::calls, capped argument growth, detection of tool refusals and the
 * choice of provider. It also holds SseReader, which cuts raw stream bytes into event frames for a
 * provider's readEvent.
 */
#include "models/model_provider.h"

#include "core/text.h"
#include "models/anthropic_messages.h"
#include "models/openai_chat.h"
#include "models/provider_json.h"

namespace murra::cloud {

// A server may begin no more calls in one answer than this; further ones share the last slot.
constexpr std::size_t kMaxCallsPerAnswer = 64;

ToolCall& StreamOutcome::callAt(int64_t index) {
  // Example: once 64 calls exist, a 65th new index gets the last call rather than adding one, and
  // is not entered in callSlots.
  if (calls.size() >= kMaxCallsPerAnswer && !callSlots.contains(index)) return calls.back();
  auto [slot, added] = callSlots.try_emplace(index, calls.size());
  if (added) calls.emplace_back();
  return calls[slot->second];
}

void appendArguments(ToolCall& call, std::string_view piece) {
  if (call.arguments.size() + piece.size() > kMaxProviderFrameBytes) {
    call.arguments = "}";  // no suffix makes this valid JSON: the model hears of an error
    return;
  }
  call.arguments += piece;
}

bool refusesTools(const HttpResult& result) {
  if (result.status != 400) return false;
  // The text is lowercased first, so "Tools" or "FUNCTION" in the error also count.
  std::string body = toLower(result.body);
  return body.find("tool") != std::string::npos || body.find("function") != std::string::npos;
}

const ModelProvider& modelProvider(const std::string& provider) {
  static const AnthropicMessages kAnthropic;
  static const OpenAiChat kOpenAi;
  if (provider == "anthropic") return kAnthropic;
  return kOpenAi;
}

bool SseReader::feed(std::string_view chunk) {
  for (char c : chunk) {
    // Dropping every carriage return turns CRLF into LF, so frames end at "\n\n" either way.
    if (c != '\r') buffer_ += c;
  }
  std::size_t end;
  while ((end = buffer_.find("\n\n")) != std::string::npos) {
    std::string frame = buffer_.substr(0, end);
    buffer_.erase(0, end + 2);
    std::string event;
    std::string data;
    std::size_t start = 0;
    while (start <= frame.size()) {
      std::size_t nl = frame.find('\n', start);
      if (nl == std::string::npos) nl = frame.size();
      std::string line = frame.substr(start, nl - start);
      start = nl + 1;
      auto value = [&](std::size_t n) {
        std::string v = line.substr(n);
        if (!v.empty() && v[0] == ' ') v.erase(0, 1);
        return v;
      };
      if (line.rfind("event:", 0) == 0) event = value(6);
      // Several data lines in one frame are joined with newlines; a frame with no data line, such
      // as a comment, is skipped.
      if (line.rfind("data:", 0) == 0) data += (data.empty() ? "" : "\n") + value(5);
    }
    if (!data.empty()) onFrame_(event, data);
  }
  // Only an unfinished frame remains in the buffer, so this turns false once a single frame passes
  // the limit.
  return buffer_.size() <= kMaxProviderFrameBytes;
}

}  // namespace murra::cloud
