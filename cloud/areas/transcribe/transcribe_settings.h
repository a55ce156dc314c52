// Settings of dictation's transcription, read once at start from the environment like the
// providers' addresses (MURRA_PROVIDER_URL_OPENAI, MURRA_PROVIDER_URL_GROQ):
//   MURRA_TRANSCRIBE_MAX_BYTES     largest recording POST /api/transcribe takes (25 MiB); every
//                                  other path keeps --max-body-bytes
//   MURRA_TRANSCRIBE_PER_MINUTE    dictations a person may send in a minute (20)
//   MURRA_TRANSCRIBE_SECONDS       how long the provider may take to answer (90)
//   MURRA_TRANSCRIBE_MODEL_OPENAI  the model asked with an "openai" key (gpt-4o-mini-transcribe)
//   MURRA_TRANSCRIBE_MODEL_GROQ    the model asked with a "groq" key (whisper-large-v3-turbo)
#pragma once

#include <cstddef>
#include <string>

namespace murra::cloud {

struct TranscribeSettings {
  std::size_t maxBytes = 25u << 20;
  int perMinute = 20;
  int seconds = 90;
  std::string openaiModel = "gpt-4o-mini-transcribe";
  std::string groqModel = "whisper-large-v3-turbo";
};

// Defaults overlaid with the environment; malformed values are skipped with a warning.
const TranscribeSettings& transcribeSettings();

// The path whose bodies may be as large as TranscribeSettings::maxBytes.
constexpr const char* kTranscribePath = "/api/transcribe";

}  // namespace murra::cloud
