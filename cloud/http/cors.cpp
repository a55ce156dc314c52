/*
 * Decides which origins may call the API, and adds the CORS response headers for those origins.
 * Unknown origins get only "vary: origin" and are refused at preflight. contentSecurityPolicy
 * builds the page's connect-src from the configured service origin.
 */
#include "http/cors.h"

#include <algorithm>

namespace murra::cloud {

// The app's own scheme origin is always allowed, and each extra origin is appended after it.
Cors::Cors(std::vector<std::string> extraOrigins) : origins_{"murra://localhost"} {
  for (auto& origin : extraOrigins) origins_.push_back(std::move(origin));
}

bool Cors::allows(const std::string& origin) const {
  // An empty origin header, as sent by a request that is not cross-origin, never matches an entry.
  return !origin.empty() && std::find(origins_.begin(), origins_.end(), origin) != origins_.end();
}

void Cors::decorate(const Request& request, Response& response) const {
  // Added whether or not the origin is allowed, so caches keep responses for different origins
  // apart.
  response.header("vary", "origin");
  std::string origin = request.header("origin");
  if (!allows(origin)) return;
  response.header("access-control-allow-origin", origin);
  response.header("access-control-allow-credentials", "false");
}

Response Cors::preflight(const Request& request) const {
  Response r;
  std::string origin = request.header("origin");
  if (!allows(origin)) {
    r.status = 403;
    r.contentType = "text/plain; charset=utf-8";
    r.header("vary", "origin");
    return r;
  }
  r.status = 204;
  r.contentType.clear();
  r.header("vary", "origin");
  r.header("access-control-allow-origin", origin);
  r.header("access-control-allow-methods", "GET, POST, PUT, PATCH, DELETE, OPTIONS");
  r.header("access-control-allow-headers", "authorization, content-type, x-murra-workspace");
  // Lets the browser reuse this preflight answer for 600 seconds.
  r.header("access-control-max-age", "600");
  return r;
}

// Cuts a URL back to scheme and host. A value with no path or no "://" is returned whole.
static std::string originOf(const std::string& url) {
  std::size_t scheme = url.find("://");
  if (scheme == std::string::npos) return url;
  std::size_t slash = url.find('/', scheme + 3);
  return slash == std::string::npos ? url : url.substr(0, slash);
}

std::string contentSecurityPolicy() {
  const std::string service = originOf(MURRA_SERVICE_BASE_URL);
  std::string host = service.substr(service.find("://") + 3);
  // The loopback origin on port 8787 is always allowed. The service origin is added only when it
  // differs, and then a WebSocket origin for the same host follows, wss for an https service and
  // ws otherwise.
  std::string connect = "'self' http://127.0.0.1:8787";
  if (service != "http://127.0.0.1:8787") connect += " " + service;
  connect += (service.rfind("https://", 0) == 0 ? " wss://" : " ws://") + host;
  return "default-src 'self'; img-src 'self' data: blob:; style-src 'self' 'unsafe-inline'; "
         "font-src 'self' data:; media-src 'self' blob:; connect-src " +
         connect;
}

}  // namespace murra::cloud
