// A small HTTP/1.1 server on 127.0.0.1 for the update tests: answers configured routes and
// records every request it receives.
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace murra::update::testing {

struct Route {
  int status = 200;
  std::string body;
  std::string contentType = "application/json";
  std::chrono::milliseconds delay{0};  // waited before answering
};

struct ReceivedRequest {
  std::string method;
  std::string target;
  std::map<std::string, std::string> headers;  // names in lower case
};

class LocalHttpServer {
 public:
  LocalHttpServer();
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  int port() const { return port_; }
  std::string baseUrl() const;
  void setRoute(const std::string& path, Route route);
  std::vector<ReceivedRequest> requests();

 private:
  void serve();
  void answer(int connection);

  int listener_ = -1;
  int port_ = 0;
  std::mutex mutex_;
  std::map<std::string, Route> routes_;
  std::vector<ReceivedRequest> requests_;
  std::thread thread_;
  std::vector<std::thread> connections_;  // one per request, so a slow answer holds no other
};

}  // namespace murra::update::testing
