/*
 * Builds the transcription settings once: each field starts at its default from the header, and an
 * environment variable replaces it only when set, non-empty and, for numbers, an integer within
 * range.
 */
#include "areas/transcribe/transcribe_settings.h"

#include <cstdlib>
#include <iostream>

namespace murra::cloud {

namespace {

// An unset or empty variable gives the fallback without a warning. Trailing text such as "90s", or
// a value outside [min, max], is logged and also gives the fallback. An overflowing number comes
// back from strtol clamped to LONG_MAX or LONG_MIN, which the range check then rejects.
long longFromEnv(const char* name, long fallback, long min, long max) {
  const char* value = std::getenv(name);
  if (!value || !*value) return fallback;
  char* end = nullptr;
  long n = std::strtol(value, &end, 10);
  if (*end != '\0' || n < min || n > max) {
    std::cerr << "murra-cloud: ignoring " << name << "=" << value << std::endl;
    return fallback;
  }
  return n;
}

std::string textFromEnv(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::string(value) : fallback;
}

TranscribeSettings load() {
  TranscribeSettings s;
  s.maxBytes = static_cast<std::size_t>(
      longFromEnv("MURRA_TRANSCRIBE_MAX_BYTES", static_cast<long>(s.maxBytes), 1024, 256L << 20));
  s.perMinute =
      static_cast<int>(longFromEnv("MURRA_TRANSCRIBE_PER_MINUTE", s.perMinute, 1, 100000));
  s.seconds = static_cast<int>(longFromEnv("MURRA_TRANSCRIBE_SECONDS", s.seconds, 1, 110));
  s.openaiModel = textFromEnv("MURRA_TRANSCRIBE_MODEL_OPENAI", s.openaiModel);
  s.groqModel = textFromEnv("MURRA_TRANSCRIBE_MODEL_GROQ", s.groqModel);
  return s;
}

}  // namespace

// A function-local static, so load runs on the first call only and every later call returns the
// same object.
const TranscribeSettings& transcribeSettings() {
  static const TranscribeSettings kSettings = load();
  return kSettings;
}

}  // namespace murra::cloud
