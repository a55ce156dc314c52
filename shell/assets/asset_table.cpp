/*
 * Turns a request path into one of the compiled-in Brotli files and builds the whole answer for
 * it. serveAsset calls resolveAsset, which tries up to four candidate paths through findAsset's
 * binary search, then runs decompressAsset and contentTypeFor on the chosen entry. Every lookup
 * needs the table sorted by path, and each request decodes its file afresh.
 */
#include "asset_table.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <utility>

namespace murra {

const CompressedAsset* findAsset(std::span<const CompressedAsset> table, std::string_view path) {
  auto found = std::lower_bound(
      table.begin(), table.end(), path,
      [](const CompressedAsset& asset, std::string_view key) { return asset.path < key; });
  // lower_bound needs the table in ascending path order and only yields the first entry not below
  // the key, so equality is checked: "/app" misses when only "/app.html" follows it.
  if (found == table.end() || found->path != path) return nullptr;
  return &*found;
}

const CompressedAsset* resolveAsset(std::span<const CompressedAsset> table,
                                    std::string_view requestPath) {
  // Query and fragment never name a file.
  std::string path(requestPath.substr(0, requestPath.find_first_of("?#")));
  if (path.empty()) path = "/index.html";
  if (path.front() != '/') path.insert(path.begin(), '/');

  // Only the index candidate drops trailing slashes, so "/docs/" gives "/docs/index.html" rather
  // than "/docs//index.html"; for "/" it becomes empty and the third candidate is the start page.
  std::string below = path;
  while (!below.empty() && below.back() == '/') below.pop_back();
  // E.g. "settings?x=1" becomes "/settings" and tries "/settings", "/settings.html",
  // "/settings/index.html", then "/index.html".
  const std::array<std::string, 4> candidates = {path, path + ".html", below + "/index.html",
                                                 std::string("/index.html")};
  for (const auto& candidate : candidates) {
    if (const CompressedAsset* asset = findAsset(table, candidate)) return asset;
  }
  return nullptr;
}

std::optional<std::string> decompressAsset(const CompressedAsset& asset) {
  std::string out(asset.size, '\0');
  size_t size = out.size();
  // An empty file may be stored as an empty stream or a tiny one; both decode to nothing.
  if (asset.size == 0) return out;
  // `size` enters as the buffer's capacity and leaves as the decoded length; any result but
  // success, or a length other than the recorded size, counts as a damaged stream.
  if (BrotliDecoderDecompress(asset.data.size(), asset.data.data(), &size,
                              reinterpret_cast<uint8_t*>(out.data())) !=
          BROTLI_DECODER_RESULT_SUCCESS ||
      size != asset.size) {
    return std::nullopt;
  }
  return out;
}

std::string_view contentTypeFor(std::string_view path) {
  static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".webmanifest", "application/manifest+json"},
      {".map", "application/json"},
      {".txt", "text/plain; charset=utf-8"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".ttf", "font/ttf"},
      {".otf", "font/otf"},
      {".wasm", "application/wasm"},
      {".mp3", "audio/mpeg"},
      {".wav", "audio/wav"},
  };
  const auto slash = path.rfind('/');
  const auto dot = path.rfind('.');
  // Only a dot after the last slash starts an extension, so "/v1.2/readme" gets
  // application/octet-stream; lowercasing lets "/Logo.SVG" match ".svg".
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
    std::string extension(path.substr(dot));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& [ending, type] : kTypes) {
      if (extension == ending) return type;
    }
  }
  return "application/octet-stream";
}

ServedFile serveAsset(std::span<const CompressedAsset> table, std::string_view requestPath,
                      std::string_view contentSecurityPolicy) {
  ServedFile served;
  const CompressedAsset* asset = resolveAsset(table, requestPath);
  // The status stays at ServedFile's default 404 here, which the start-page fallback allows only
  // when "/index.html" is absent.
  if (asset == nullptr) {
    served.contentType = "text/plain; charset=utf-8";
    served.body = "not found";
    return served;
  }
  auto body = decompressAsset(*asset);
  if (!body) {
    served.status = 500;
    served.contentType = "text/plain; charset=utf-8";
    served.body = "damaged file";
    return served;
  }
  served.status = 200;
  served.contentType = std::string(contentTypeFor(asset->path));
  served.body = std::move(*body);
  // The policy rides only on HTML answers; other types leave it empty.
  if (served.contentType.starts_with("text/html")) {
    served.contentSecurityPolicy = std::string(contentSecurityPolicy);
  }
  return served;
}

}  // namespace murra
