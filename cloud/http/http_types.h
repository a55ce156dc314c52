// What areas see of HTTP: a parsed request, a response value, the error helpers and the
// sink of a long-lived event stream. Nothing here depends on the network library.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace murra::cloud {

using Json = nlohmann::json;

struct Request {
  std::string method;
  std::string path;  // without the query, still percent-encoded
  std::string rawQuery;
  std::map<std::string, std::string> query;    // decoded
  std::map<std::string, std::string> headers;  // names in lower case
  std::map<std::string, std::string> params;   // decoded route pieces (":id")
  std::string body;
  std::string clientAddress;

  std::string header(const std::string& lowerName) const {
    auto it = headers.find(lowerName);
    return it == headers.end() ? std::string{} : it->second;
  }
  std::string param(const std::string& name) const {
    auto it = params.find(name);
    return it == params.end() ? std::string{} : it->second;
  }
  // The body as a JSON object; raises HttpError 400 "invalid_json" for anything else.
  Json jsonObject() const;
};

// Receives the frames of one open event stream. Sends never block; a sink whose peer is gone
// (or lags too far behind) reports closed() and drops further data.
class StreamSink {
 public:
  virtual ~StreamSink() = default;
  // The chunk is shared, not copied: one event goes to many streams as the same bytes.
  virtual void send(std::shared_ptr<const std::string> chunk) = 0;
  void send(std::string chunk) { send(std::make_shared<const std::string>(std::move(chunk))); }
  virtual void close() = 0;
  virtual bool closed() const = 0;
};

// A body sent from pieces of memory that `owner` keeps alive until the answer is written, in
// one gathered write, instead of being joined into one string first.
struct SplicedBody {
  std::shared_ptr<const void> owner;
  std::vector<std::string_view> pieces;

  std::size_t size() const {
    std::size_t total = 0;
    for (std::string_view piece : pieces) total += piece.size();
    return total;
  }
};

struct Response {
  int status = 200;
  std::string contentType = "application/json";
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // When it has pieces: the body, sent as they are (and `body` stays empty).
  SplicedBody spliced;
  // Set for an event stream: called once the answer's head is sent, with the open stream.
  std::function<void(std::shared_ptr<StreamSink>)> onStreamOpen;
  // Set for an answer finished later off the I/O loop (e.g. after a call to another server):
  // called once with the function that takes the final answer, from any thread.
  std::function<void(std::function<void(Response)>)> deferred;

  Response& header(std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
  }
};

// Thrown by handlers for an error answer; the router turns it into the JSON error body
// {"error", "message", "reason"} (message and reason only when given).
class HttpError : public std::runtime_error {
 public:
  HttpError(int status, std::string code, std::string message = {}, std::string reason = {})
      : std::runtime_error(code),
        status(status),
        code(std::move(code)),
        message(std::move(message)),
        reason(std::move(reason)) {}
  int status;
  std::string code;
  std::string message;
  std::string reason;
};

Response jsonResponse(const Json& value, int status = 200);
Response errorResponse(int status, const std::string& code, const std::string& message = {},
                       const std::string& reason = {});
Response htmlResponse(std::string html, int status = 200);
Response redirectResponse(const std::string& location);

// Typed reads of a JSON object's members. Absent members give nullopt; present members of a
// wrong type raise HttpError 400 "invalid_request" naming the member in `message`.
std::optional<std::string> optionalString(const Json& object, const char* key);
std::string requiredString(const Json& object, const char* key);
std::optional<bool> optionalBool(const Json& object, const char* key);
std::optional<double> optionalNumber(const Json& object, const char* key);
const Json* optionalObject(const Json& object, const char* key);
[[noreturn]] void invalidField(const char* key, const std::string& why = "has the wrong type");

}  // namespace murra::cloud
