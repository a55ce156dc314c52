/*
 * Maps a browser path to a file under the web root and builds its answer. serve decodes the path,
 * rejects NUL bytes and strips the leading and trailing slashes. It then asks fileResponse for the
 * path itself, path.html and path/index.html in turn, and falls back to index.html. fileResponse
 * checks each segment, reads the whole file, and sets the media type plus caching and security
 * headers.
 */
#include "http/static_files.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "core/text.h"
#include "http/cors.h"

namespace murra::cloud {

namespace fs = std::filesystem;

StaticFiles::StaticFiles(std::string root) : root_(std::move(root)) {}

// The lookup uses the lowercased extension, so "logo.PNG" gets image/png; an unknown or missing
// extension gets application/octet-stream.
static std::string mediaType(const std::string& path) {
  static const std::map<std::string, std::string> kTypes = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".webmanifest", "application/manifest+json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".txt", "text/plain; charset=utf-8"},
      {".map", "application/json"},
  };
  auto ext = fs::path(path).extension().string();
  auto it = kTypes.find(toLower(ext));
  return it == kTypes.end() ? "application/octet-stream" : it->second;
}

std::optional<Response> StaticFiles::fileResponse(const std::string& relative) const {
  // Only plain names below the root: no "..", no empty or hidden segments.
  std::stringstream parts(relative);
  std::string segment;
  while (std::getline(parts, segment, '/')) {
    // A leading dot covers "." and ".." as well as hidden files; an empty segment comes from "//"
    // in the path.
    if (segment.empty() || segment[0] == '.') return std::nullopt;
  }
  fs::path full = fs::path(root_) / relative;
  std::error_code ec;
  if (!fs::is_regular_file(full, ec)) return std::nullopt;
  std::ifstream in(full, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  Response r;
  r.contentType = mediaType(relative);
  r.body = bytes.str();
  // Files under assets/ may be cached for a year unchanged; every other file is revalidated on
  // each load.
  if (relative.rfind("assets/", 0) == 0) {
    r.header("cache-control", "public, max-age=31536000, immutable");
  } else {
    r.header("cache-control", "no-cache");
  }
  if (r.contentType.rfind("text/html", 0) == 0) {
    r.header("content-security-policy", contentSecurityPolicy());
  }
  r.header("x-content-type-options", "nosniff");
  return r;
}

std::optional<Response> StaticFiles::serve(const std::string& path) const {
  if (root_.empty()) return std::nullopt;
  std::string decoded = urlDecode(path);
  if (decoded.find('\0') != std::string::npos) return std::nullopt;
  // Example: "/chat/x/" becomes "chat/x", which tries chat/x, chat/x.html and chat/x/index.html;
  // "/" becomes "" and goes straight to index.html.
  std::string relative = decoded.size() > 1 ? decoded.substr(1) : "";
  while (!relative.empty() && relative.back() == '/') relative.pop_back();
  if (!relative.empty()) {
    for (const std::string& candidate : {relative, relative + ".html", relative + "/index.html"}) {
      if (auto r = fileResponse(candidate)) return r;
    }
  }
  // Also reached when a candidate fails the segment check, so "/../x" answers with the start page.
  return fileResponse("index.html");
}

}  // namespace murra::cloud
