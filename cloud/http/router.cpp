/*
 * Reads request bodies and JSON members into typed values, builds the common answers, and routes
 * requests by path. Handlers read their input through jsonObject and the typed readers, which
 * throw HttpError by way of invalidField. dispatch catches that error and turns it into the JSON
 * error body through errorResponse and jsonResponse. Routes are tried in the order add registered
 * them. split breaks both patterns and paths into segments, and match compares them one by one,
 * filling params only for the route that wins.
 */
#include "http/router.h"

#include <iostream>

#include "core/json_limits.h"
#include "core/text.h"
#include "storage/database.h"

namespace murra::cloud {

Json Request::jsonObject() const {
  // The HTTP layer already holds bodies to the size setting; the nesting limit is the guard.
  LimitedJson parsed = parseLimitedJson(body, {.maxBytes = body.size(), .maxDepth = 64});
  // The checks run in this order so that bad text and too deep nesting each get their own message.
  // Any other fault, and valid JSON that is not an object (such as [1] or 42), falls through to
  // the general message at the end.
  if (parsed.fault == JsonFault::invalidText) {
    throw HttpError(400, "invalid_text", "The request body is not valid UTF-8 text.");
  }
  if (parsed.fault == JsonFault::tooDeep) {
    throw HttpError(400, "invalid_json", "The request body is nested too deeply.");
  }
  if (parsed.fault != JsonFault::none || !parsed.value.is_object()) {
    throw HttpError(400, "invalid_json", "The request body must be a JSON object.");
  }
  return std::move(parsed.value);
}

Response jsonResponse(const Json& value, int status) {
  Response r;
  r.status = status;
  // With the replace handler, invalid UTF-8 inside strings is written as the replacement character
  // instead of making dump throw.
  r.body = value.dump(-1, ' ', false, Json::error_handler_t::replace);
  return r;
}

Response errorResponse(int status, const std::string& code, const std::string& message,
                       const std::string& reason) {
  // An empty message or reason is left out, so errorResponse(404, "not_found") gives exactly
  // {"error":"not_found"}.
  Json body = {{"error", code}};
  if (!message.empty()) body["message"] = message;
  if (!reason.empty()) body["reason"] = reason;
  return jsonResponse(body, status);
}

Response htmlResponse(std::string html, int status) {
  Response r;
  r.status = status;
  r.contentType = "text/html; charset=utf-8";
  r.body = std::move(html);
  return r;
}

Response redirectResponse(const std::string& location) {
  Response r;
  // With 303 the client fetches the location with GET; the body stays empty.
  r.status = 303;
  r.contentType = "text/plain; charset=utf-8";
  r.header("location", location);
  return r;
}

void invalidField(const char* key, const std::string& why) {
  // For key "name" and why "must be a string", the message reads: `name` must be a string.
  throw HttpError(400, "invalid_request", std::string("`") + key + "` " + why + ".");
}

std::optional<std::string> optionalString(const Json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end()) return std::nullopt;
  if (!it->is_string()) invalidField(key, "must be a string");
  return it->get<std::string>();
}

std::string requiredString(const Json& object, const char* key) {
  auto value = optionalString(object, key);
  // A present member of the wrong type has already thrown inside optionalString, so only absence
  // reaches this line.
  if (!value) invalidField(key, "is missing");
  return *value;
}

std::optional<bool> optionalBool(const Json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end()) return std::nullopt;
  if (!it->is_boolean()) invalidField(key, "must be true or false");
  return it->get<bool>();
}

std::optional<double> optionalNumber(const Json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end()) return std::nullopt;
  // Both integers and floating numbers pass here and are converted to double.
  if (!it->is_number()) invalidField(key, "must be a number");
  return it->get<double>();
}

const Json* optionalObject(const Json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end()) return nullptr;
  if (!it->is_object()) invalidField(key, "must be an object");
  // The pointer points into `object`, so it is valid only while that object lives unchanged.
  return &*it;
}

void Router::add(std::string method, std::string pattern, Handler handler) {
  routes_.push_back(Route{std::move(method), split(pattern), std::move(handler)});
}

std::vector<std::string> Router::split(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 1;
  if (path.empty() || path[0] != '/') return parts;
  // Example "/api/bots/" gives "api", then "bots", then an empty last piece, because start reaches
  // size() and find returns npos. A path not starting with '/' gives no pieces at all.
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

bool Router::match(const Route& route, const std::vector<std::string>& parts,
                   std::map<std::string, std::string>* params) {
  // Each segment matches exactly one piece, so the counts must be equal.
  if (route.segments.size() != parts.size()) return false;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string& want = route.segments[i];
    if (!want.empty() && want[0] == ':') {
      // An empty piece never fills a parameter, so "/api/bots/" does not match "/api/bots/:id".
      if (parts[i].empty()) return false;
      // Path pieces are percent-decoded; '+' stays a plus sign in a path.
      std::string raw = parts[i];
      std::string plusSafe;
      // Writing each '+' as %2B before decoding makes it decode back to a plus. An encoded slash
      // such as %2F stays inside the one piece, because split ran before decoding.
      for (char c : raw) plusSafe += c == '+' ? std::string("%2B") : std::string(1, c);
      // knows passes null, because it only tests the match.
      if (params) (*params)[want.substr(1)] = urlDecode(plusSafe);
    } else if (want != parts[i]) {
      return false;
    }
  }
  return true;
}

bool Router::knows(const std::string& path) const {
  auto parts = split(path);
  for (const Route& route : routes_) {
    if (match(route, parts, nullptr)) return true;
  }
  return false;
}

Response Router::dispatch(Request& request) const {
  auto parts = split(request.path);
  // This remembers whether any route matched the path with another method, so the answer can be
  // 405 rather than 404.
  bool pathKnown = false;
  for (const Route& route : routes_) {
    std::map<std::string, std::string> params;
    if (!match(route, parts, &params)) continue;
    pathKnown = true;
    // The first route whose path and method both match wins. Another route with the same method
    // and pattern, added later, is never reached.
    if (route.method != request.method) continue;
    request.params = std::move(params);
    try {
      return route.handler(request);
    } catch (const HttpError& e) {
      return errorResponse(e.status, e.code, e.message, e.reason);
    } catch (const DbError& e) {
      // The fault is logged with the method and path, but the client gets only a bare 500
      // "internal".
      std::cerr << "murra-cloud: storage fault on " << request.method << ' ' << request.path << ": "
                << e.what() << std::endl;
      return errorResponse(500, "internal");
    } catch (const std::exception& e) {
      std::cerr << "murra-cloud: fault on " << request.method << ' ' << request.path << ": "
                << e.what() << std::endl;
      return errorResponse(500, "internal");
    }
  }
  if (pathKnown) return errorResponse(405, "method_not_allowed");
  return errorResponse(404, "not_found");
}

}  // namespace murra::cloud
