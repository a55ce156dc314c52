/*
 * Unit tests of the pure transcription helpers: content-type normalisation, the multipart body's
 * exact bytes, and the mapping from provider answers to outcomes.
 */
#include "areas/transcribe/transcription.h"

#include <gtest/gtest.h>

namespace murra::cloud {
namespace {

TEST(RecordingType, TakesTheFourTypesWithOrWithoutParameters) {
  // Parameters after ';', surrounding spaces and upper case are all stripped; "audio/mpeg" is not
  // in the table, so it is refused like any non-audio type.
  EXPECT_EQ(recordingType("audio/webm;codecs=opus"), "audio/webm");
  EXPECT_EQ(recordingType(" Audio/WAV "), "audio/wav");
  EXPECT_EQ(recordingType("audio/ogg; codecs=opus"), "audio/ogg");
  EXPECT_EQ(recordingType("audio/mp4"), "audio/mp4");
  EXPECT_FALSE(recordingType("audio/mpeg"));
  EXPECT_FALSE(recordingType("application/json"));
  EXPECT_FALSE(recordingType(""));
}

TEST(TranscriptionForm, CarriesTheAudioBytesAndTheThreeFields) {
  // Ten bytes with a NUL, a CRLF and "--x" show that the audio is copied byte for byte, even bytes
  // that look like form syntax; the length argument keeps the NUL.
  std::string audio("RIFF\0\r\n--x", 10);
  Multipart form = transcriptionForm(audio, "audio/wav", "whisper-1", "de", "B0undary");
  EXPECT_EQ(form.contentType, "multipart/form-data; boundary=B0undary");
  // The file part must be followed directly by the next delimiter, so nothing may sit between the
  // audio and the model field.
  EXPECT_NE(
      form.body.find("name=\"file\"; filename=\"audio.wav\"\r\nContent-Type: audio/wav\r\n\r\n" +
                     audio + "\r\n--B0undary\r\n"),
      std::string::npos);
  EXPECT_NE(form.body.find("name=\"model\"\r\n\r\nwhisper-1\r\n"), std::string::npos);
  EXPECT_NE(form.body.find("name=\"language\"\r\n\r\nde\r\n"), std::string::npos);
  EXPECT_NE(form.body.find("name=\"response_format\"\r\n\r\njson\r\n"), std::string::npos);
  EXPECT_TRUE(form.body.ends_with("--B0undary--\r\n"));
}

struct ProviderCase {
  long status;
  std::string body;
  int answerStatus;
  std::string code;
  std::string reason;
};

// Each row gives the provider's status and body and the status, code and reason the client gets; a
// 400 mentioning insufficient_quota lands in "rate" by its text alone.
TEST(ReadTranscription, MapsEveryProviderAnswer) {
  const ProviderCase cases[] = {
      {0, "", 502, "unreachable", "unreachable"},
      {401, R"({"error":{"message":"Incorrect API key"}})", 502, "transcription_failed", "auth"},
      {403, "", 502, "transcription_failed", "auth"},
      {402, "", 502, "transcription_failed", "rate"},
      {429, R"({"error":{"code":"rate_limit_exceeded"}})", 502, "transcription_failed", "rate"},
      {400, R"({"error":{"code":"insufficient_quota"}})", 502, "transcription_failed", "rate"},
      {413, "", 413, "too_long", "too_long"},
      {400, R"({"error":{"message":"Audio file is too long"}})", 413, "too_long", "too_long"},
      {500, "overloaded", 502, "transcription_failed", ""},
      {200, "not json", 502, "transcription_failed", ""},
      {200, R"({"txt":"x"})", 502, "transcription_failed", ""},
  };
  for (const auto& c : cases) {
    TranscriptionOutcome outcome = readTranscription(c.status, c.body);
    // Tags any failing expectation with the row's status and body.
    SCOPED_TRACE(std::to_string(c.status) + " " + c.body);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.status, c.answerStatus);
    EXPECT_EQ(outcome.code, c.code);
    EXPECT_EQ(outcome.reason, c.reason);
  }
}

TEST(ReadTranscription, ReadsTheTextTrimmedAndAnEmptyOne) {
  // Surrounding spaces and the newline are trimmed, and an empty text is still ok.
  EXPECT_EQ(readTranscription(200, R"({"text":"  Hallo Welt \n"})").text, "Hallo Welt");
  TranscriptionOutcome empty = readTranscription(200, R"({"text":""})");
  EXPECT_TRUE(empty.ok);
  EXPECT_EQ(empty.text, "");
}

}  // namespace
}  // namespace murra::cloud
