// Speech to text through a workspace's OpenAI-compatible provider: the recording goes out as
// multipart form data to {provider address}/audio/transcriptions and the provider's answer is
// read into text or into the error the client shows. Nothing here does I/O.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace murra::cloud {

// The recording's media type without parameters, lower case, when it is one the providers
// take ("audio/webm", "audio/ogg", "audio/mp4", "audio/wav"); nullopt otherwise.
std::optional<std::string> recordingType(std::string_view contentType);

struct Multipart {
  std::string contentType;  // "multipart/form-data; boundary=..."
  std::string body;
};

// The provider's form: file (named after the media type), model, language and
// response_format "json". `boundary` must not occur in the audio (callers pass a random one).
Multipart transcriptionForm(const std::string& audio, const std::string& mediaType,
                            const std::string& model, const std::string& language,
                            const std::string& boundary);

// What became of a provider call: text, or the answer's status, code and reason.
struct TranscriptionOutcome {
  bool ok = false;
  std::string text;
  int status = 0;
  std::string code;
  std::string reason;
};

// Reads a provider's answer (status 0: no answer at all, including a timeout).
TranscriptionOutcome readTranscription(long status, const std::string& body);

}  // namespace murra::cloud
