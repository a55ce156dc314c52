// Routes "METHOD /path/:param" patterns to handlers. Areas register their routes here; the
// server calls dispatch() for every request. HttpError and storage faults become JSON answers.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "http/http_types.h"

namespace murra::cloud {

using Handler = std::function<Response(Request&)>;

class Router {
 public:
  void add(std::string method, std::string pattern, Handler handler);
  void get(std::string pattern, Handler h) { add("GET", std::move(pattern), std::move(h)); }
  void post(std::string pattern, Handler h) { add("POST", std::move(pattern), std::move(h)); }
  void patch(std::string pattern, Handler h) { add("PATCH", std::move(pattern), std::move(h)); }
  void put(std::string pattern, Handler h) { add("PUT", std::move(pattern), std::move(h)); }
  void del(std::string pattern, Handler h) { add("DELETE", std::move(pattern), std::move(h)); }

  // True when some route's pattern matches the path (with any method).
  bool knows(const std::string& path) const;
  // Runs the matching handler. No route: 404 "not_found"; wrong method: 405.
  Response dispatch(Request& request) const;

 private:
  struct Route {
    std::string method;
    std::vector<std::string> segments;
    Handler handler;
  };
  static std::vector<std::string> split(const std::string& path);
  static bool match(const Route& route, const std::vector<std::string>& parts,
                    std::map<std::string, std::string>* params);
  std::vector<Route> routes_;
};

}  // namespace murra::cloud
