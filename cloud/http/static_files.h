// Serves the front end's build (--web-dir) for the browser path: the file itself, p.html,
// p/index.html, and otherwise the start page, so client routes such as /chat/x load the app.
#pragma once

#include <optional>
#include <string>

#include "http/http_types.h"

namespace murra::cloud {

class StaticFiles {
 public:
  explicit StaticFiles(std::string root);
  // The answer for a GET or HEAD of `path` (still percent-encoded); nullopt without a web dir.
  std::optional<Response> serve(const std::string& path) const;

 private:
  std::optional<Response> fileResponse(const std::string& relative) const;
  std::string root_;
};

}  // namespace murra::cloud
