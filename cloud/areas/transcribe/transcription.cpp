/*
 * Turns a recording into a provider's multipart request, and a provider's answer back into text or
 * an error, with no I/O of its own. recordingType normalises the client's content type,
 * transcriptionForm wraps the audio with model and language fields, and readTranscription maps
 * status and body into a TranscriptionOutcome. kRecordingTypes links the first two, so the file
 * name always matches the media type.
 */
#include "areas/transcribe/transcription.h"

#include <array>
#include <utility>

#include "core/json_limits.h"
#include "core/text.h"

namespace murra::cloud {

namespace {

// Media type and the file name the provider sees (it guesses the container from the name).
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kRecordingTypes = {{
    {"audio/webm", "audio.webm"},
    {"audio/ogg", "audio.ogg"},
    {"audio/mp4", "audio.mp4"},
    {"audio/wav", "audio.wav"},
}};

// Falls back to the bare name "audio" for a type outside the table, which recordingType never
// returns.
std::string_view fileNameOf(std::string_view mediaType) {
  for (const auto& [type, name] : kRecordingTypes) {
    if (type == mediaType) return name;
  }
  return "audio";
}

TranscriptionOutcome failure(int status, std::string code, std::string reason = {}) {
  TranscriptionOutcome outcome;
  outcome.status = status;
  outcome.code = std::move(code);
  outcome.reason = std::move(reason);
  return outcome;
}

bool contains(const std::string& haystack, std::string_view needle) {
  return haystack.find(needle) != std::string::npos;
}

}  // namespace

std::optional<std::string> recordingType(std::string_view contentType) {
  // Only the part before the first ';' counts, trimmed and lower-cased: "audio/ogg; codecs=opus"
  // gives "audio/ogg". With no ';', find gives npos and substr keeps the whole string.
  std::string type = toLower(trim(contentType.substr(0, contentType.find(';'))));
  for (const auto& [known, name] : kRecordingTypes) {
    if (type == known) return type;
  }
  return std::nullopt;
}

Multipart transcriptionForm(const std::string& audio, const std::string& mediaType,
                            const std::string& model, const std::string& language,
                            const std::string& boundary) {
  std::string body;
  body.reserve(audio.size() + 1024);
  auto field = [&](std::string_view name, std::string_view value) {
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"";
    body += name;
    body += "\"\r\n\r\n";
    body += value;
    body += "\r\n";
  };
  body += "--" + boundary + "\r\n";
  body += "Content-Disposition: form-data; name=\"file\"; filename=\"";
  body += fileNameOf(mediaType);
  body += "\"\r\nContent-Type: " + mediaType + "\r\n\r\n";
  // The audio goes in raw, which is why the boundary must not occur inside it.
  body += audio;
  body += "\r\n";
  field("model", model);
  field("language", language);
  field("response_format", "json");
  body += "--" + boundary + "--\r\n";
  return {"multipart/form-data; boundary=" + boundary, std::move(body)};
}

TranscriptionOutcome readTranscription(long status, const std::string& body) {
  if (status == 0) return failure(502, "unreachable", "unreachable");
  if (status >= 200 && status < 300) {
    // The size limit is the body's own size, so only the depth of 64 can refuse well-formed JSON.
    LimitedJson parsed = parseLimitedJson(body, {.maxBytes = body.size(), .maxDepth = 64});
    if (parsed.fault != JsonFault::none) return failure(502, "transcription_failed");
    const nlohmann::json& answer = parsed.value;
    if (!answer.is_object() || !answer.contains("text") || !answer.at("text").is_string()) {
      return failure(502, "transcription_failed");
    }
    TranscriptionOutcome outcome;
    outcome.ok = true;
    // An empty or all-space text still counts as success, with text "".
    outcome.text = trim(answer.at("text").get<std::string>());
    return outcome;
  }
  // The provider's words are only looked at, never passed on: they may quote the key.
  std::string lower = toLower(body.substr(0, 4096));
  // The checks run in order, so status decides before text: a 429 whose body says "too long" is
  // "rate", and a 401 is "auth" whatever it says. Only the first 4096 bytes, lower-cased, are
  // searched.
  if (status == 401 || status == 403) return failure(502, "transcription_failed", "auth");
  if (status == 402 || status == 429 || contains(lower, "insufficient_quota") ||
      contains(lower, "quota exceeded")) {
    return failure(502, "transcription_failed", "rate");
  }
  // A 400 whose message reads "Audio file is too long" matches "too long" and becomes the client's
  // 413.
  if (status == 413 || contains(lower, "too long") || contains(lower, "too_long") ||
      contains(lower, "maximum duration") || contains(lower, "too large")) {
    return failure(413, "too_long", "too_long");
  }
  // Any other status, such as 500, is a 502 with an empty reason.
  return failure(502, "transcription_failed");
}

}  // namespace murra::cloud
