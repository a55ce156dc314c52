/*
 * Runs one blocking libcurl transfer per call through run, which httpCall and httpStream share. A
 * Transfer on run's stack goes to both callbacks: receive sends each piece either to the stream
 * handler or into the kept body, and progress asks keepGoing whether to continue. Both set
 * stoppedByReader when they end the transfer, so run reports a deliberate stop as success, not as
 * an error.
 */
#include "models/model_http.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace murra::cloud {

namespace {

// Caps the kept body of plain calls and non-2xx answers at 512 KiB; later bytes are still read but
// dropped.
constexpr std::size_t kKeepLimit = 512 * 1024;

struct Transfer {
  CURL* handle = nullptr;
  long status = 0;
  std::string body;
  const std::function<bool(std::string_view)>* onData = nullptr;
  const std::function<bool()>* keepGoing = nullptr;
  bool stoppedByReader = false;
};

int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  // keepGoing may be empty; a nonzero return makes curl abort with CURLE_ABORTED_BY_CALLBACK.
  if (*t->keepGoing && !(*t->keepGoing)()) {
    t->stoppedByReader = true;
    return 1;
  }
  return 0;
}

size_t receive(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  // The status is read on the first piece, when the headers are already in, and reused for later
  // pieces.
  if (t->status == 0) curl_easy_getinfo(t->handle, CURLINFO_RESPONSE_CODE, &t->status);
  bool success = t->status >= 200 && t->status < 300;
  if (t->onData && success) {
    if (!(*t->onData)(std::string_view(data, n))) {
      t->stoppedByReader = true;
      // Returning fewer bytes than received makes curl end the transfer with CURLE_WRITE_ERROR.
      return 0;
    }
    return n;
  }
  if (t->body.size() < kKeepLimit) t->body.append(data, std::min(n, kKeepLimit - t->body.size()));
  return n;
}

HttpResult run(const HttpCall& call, const std::function<bool(std::string_view)>* onData) {
  HttpResult result;
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(), curl_easy_cleanup);
  if (!handle) {
    result.error = "no HTTP client";
    return result;
  }
  CURL* h = handle.get();
  Transfer t;
  t.handle = h;
  t.onData = onData;
  curl_slist* list = nullptr;
  for (const auto& header : call.headers) list = curl_slist_append(list, header.c_str());
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(list, curl_slist_free_all);
  curl_easy_setopt(h, CURLOPT_URL, call.url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  // Keeps libcurl from using signals for its timeouts, since calls run on worker threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, call.connectSeconds);
  curl_easy_setopt(h, CURLOPT_TIMEOUT, call.totalSeconds);
  // With LOW_SPEED_TIME, aborts a transfer that averages under one byte per second for
  // stallSeconds.
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, call.stallSeconds);
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, receive);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(h, CURLOPT_USERAGENT, "murra-cloud");
  t.keepGoing = &call.keepGoing;
  if (call.keepGoing) {
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
  }
  if (call.method == "POST") {
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    // POSTFIELDS does not copy the body, so call.body must stay unchanged until perform returns;
    // here it does, because call outlives the perform.
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, call.body.c_str());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, static_cast<long>(call.body.size()));
  } else if (call.method != "GET") {
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, call.method.c_str());
  }
  CURLcode code = curl_easy_perform(h);
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  result.body = std::move(t.body);
  bool stopped =
      t.stoppedByReader && (code == CURLE_WRITE_ERROR || code == CURLE_ABORTED_BY_CALLBACK);
  if (code != CURLE_OK && !stopped) {
    result.error = curl_easy_strerror(code);
    // A stream that broke off after a good start still reports its status, so callers can
    // tell "never answered" from "answered, then failed".
    result.status = status >= 200 && status < 300 && onData ? status : 0;
    if (result.status == 0) return result;
    return result;
  }
  result.status = status;
  return result;
}

}  // namespace

void initHttpClient() {
  static std::once_flag once;
  // curl_global_init is not thread-safe, so call_once runs it a single time even across repeated
  // or concurrent calls.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

HttpResult httpCall(const HttpCall& call) { return run(call, nullptr); }

HttpResult httpStream(const HttpCall& call, const std::function<bool(std::string_view)>& onData) {
  return run(call, &onData);
}

}  // namespace murra::cloud
