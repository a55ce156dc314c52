// The front end's files, compiled into the executable Brotli-compressed, and the rules that
// turn a request path into one of them. Nothing here touches the disk.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace murra {

struct CompressedAsset {
  std::string_view path;                // absolute, e.g. "/index.html"
  std::span<const unsigned char> data;  // Brotli stream
  std::size_t size;                     // size once decompressed
};

// The table generated at build time from the built front end, sorted by path.
std::span<const CompressedAsset> compiledAssets();

// Exact lookup in a table sorted by path.
const CompressedAsset* findAsset(std::span<const CompressedAsset> table, std::string_view path);

// The file served for a request path: the path itself, then with ".html", then
// "/index.html" below it, and finally the start page, so client-side routes load the app.
// Null only when even "/index.html" is missing.
const CompressedAsset* resolveAsset(std::span<const CompressedAsset> table,
                                    std::string_view requestPath);

// The file's bytes, or nothing when the stored stream is damaged.
std::optional<std::string> decompressAsset(const CompressedAsset& asset);

// Content type implied by the file name's extension.
std::string_view contentTypeFor(std::string_view path);

struct ServedFile {
  int status = 404;
  std::string contentType;
  std::string body;
  std::string contentSecurityPolicy;  // empty unless an HTML page
};

// Everything the custom scheme answers for one request path.
ServedFile serveAsset(std::span<const CompressedAsset> table, std::string_view requestPath,
                      std::string_view contentSecurityPolicy);

}  // namespace murra
