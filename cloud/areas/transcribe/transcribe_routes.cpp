// POST /api/transcribe?lang=de|en: a member's recording becomes text through the workspace's
// "openai" key, else its "groq" key. The provider is called on a worker thread; the audio is
// never stored, the key never appears in an answer or a log, and nothing is booked as spend
// (these providers bill the key's owner themselves).
#include <algorithm>
#include <iostream>

#include "areas/auth/access.h"
#include "areas/keys/model_keys.h"
#include "areas/transcribe/transcribe_settings.h"
#include "areas/transcribe/transcription.h"
#include "core/crypto.h"
#include "models/model_http.h"

namespace murra::cloud {

namespace {

struct Transcriber {
  std::string provider;
  std::string base;
  std::string secret;
  std::string model;
};

std::optional<Transcriber> findTranscriber(Services& s, const ModelSettings& settings,
                                           const KeyVault& vault, const std::string& workspace) {
  for (const char* provider : {"openai", "groq"}) {
    auto key = loadKey(s, vault, workspace, provider);
    if (!key) continue;
    const TranscribeSettings& chosen = transcribeSettings();
    std::string model = std::string(provider) == "openai" ? chosen.openaiModel : chosen.groqModel;
    return Transcriber{provider, providerBaseUrl(settings, provider, *key), key->secret, model};
  }
  return std::nullopt;
}

Response transcribe(const Transcriber& with, const std::string& audio, const std::string& mediaType,
                    const std::string& lang, int seconds) {
  std::string boundary;
  do {
    boundary = "murra-" + randomFrom("abcdefghijklmnopqrstuvwxyz0123456789", 32);
  } while (audio.find(boundary) != std::string::npos);
  Multipart form = transcriptionForm(audio, mediaType, with.model, lang, boundary);
  HttpCall call;
  call.method = "POST";
  call.url = with.base + "/audio/transcriptions";
  call.headers = authHeaders(with.provider, with.secret);
  call.headers.push_back("content-type: " + form.contentType);
  call.headers.push_back("accept: application/json");
  call.headers.push_back("expect:");  // send at once instead of waiting for 100-continue
  call.body = std::move(form.body);
  call.connectSeconds = std::min(10, seconds);
  call.totalSeconds = seconds;
  call.stallSeconds = seconds;
  HttpResult result = httpCall(call);
  TranscriptionOutcome outcome = readTranscription(result.status, result.body);
  if (outcome.ok) return jsonResponse({{"text", outcome.text}});
  return errorResponse(outcome.status, outcome.code, {}, outcome.reason);
}

void registerTranscribeRoutes(Router& router, Services& s, const ModelSettings& settings,
                              const KeyVault& vault) {
  router.post(kTranscribePath, [&s, &settings, &vault](Request& r) {
    Member m = requireMember(s, r);
    auto lang = r.query.find("lang");
    if (lang == r.query.end() || (lang->second != "de" && lang->second != "en")) {
      throw HttpError(400, "invalid_request", "lang is de or en.");
    }
    auto type = recordingType(r.header("content-type"));
    if (!type) {
      throw HttpError(415, "unsupported_media_type",
                      "Send audio/webm, audio/ogg, audio/mp4 or audio/wav.");
    }
    if (r.body.empty()) throw HttpError(400, "empty_recording", "The recording is empty.");
    if (!s.limiter.allow("dictation:" + m.personId, transcribeSettings().perMinute, 60, s.now())) {
      throw HttpError(429, "too_many_requests");
    }
    auto with = findTranscriber(s, settings, vault, m.workspaceId);
    if (!with) {
      throw HttpError(409, "no_transcription_key",
                      "The workspace has no OpenAI or Groq key for dictation.");
    }
    Response later;
    later.deferred = [with = std::move(*with), audio = std::move(r.body), type = *type,
                      lang = lang->second, seconds = transcribeSettings().seconds,
                      &s](std::function<void(Response)> done) mutable {
      s.pool.run([with = std::move(with), audio = std::move(audio), type, lang, seconds, done] {
        try {
          done(transcribe(with, audio, type, lang, seconds));
        } catch (const std::exception& e) {
          std::cerr << "murra-cloud: transcription fault: " << e.what() << std::endl;
          done(errorResponse(500, "internal"));
        }
      });
    };
    return later;
  });
}

}  // namespace

Area transcribeArea(Services& s) {
  Area area;
  area.name = "transcribe";
  // Transcriptions take seconds each; two side by side keep key checks from waiting long.
  area.start = [&s] {
    transcribeSettings();  // warnings about malformed settings at start, not on first use
    s.pool.ensureThreads(2);
  };
  area.routes = [&s](Router& router) {
    registerTranscribeRoutes(router, s, modelSettings(s), keyVault(s));
  };
  return area;
}

}  // namespace murra::cloud
