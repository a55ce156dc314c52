// The cloud's outgoing HTTP to model providers, through libcurl. Calls block and so run only on
// worker threads (key checks, replies), never on the server's I/O loop. Redirects are not
// followed, so a key sent to one address never travels on to another.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace murra::cloud {

struct HttpResult {
  long status = 0;    // 0 when no answer came
  std::string body;   // the answer (at most a few hundred kB are kept)
  std::string error;  // transport failure, when status is 0
};

struct HttpCall {
  std::string method = "GET";
  std::string url;
  std::vector<std::string> headers;  // "name: value"
  std::string body;
  long connectSeconds = 10;
  long totalSeconds = 30;  // 0: no overall limit (streams)
  long stallSeconds = 60;  // abort when no byte arrives for this long
  // Asked about once a second while the call runs, also when nothing arrives; false ends it.
  std::function<bool()> keepGoing;
};

// Runs the call and keeps the whole answer.
HttpResult httpCall(const HttpCall& call);

// Runs the call and hands every piece of a 2xx answer to `onData` as it arrives (false stops
// the transfer). A non-2xx answer is kept in the result's body instead.
HttpResult httpStream(const HttpCall& call, const std::function<bool(std::string_view)>& onData);

void initHttpClient();

}  // namespace murra::cloud
