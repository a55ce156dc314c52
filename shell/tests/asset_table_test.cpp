/*
 * Tests the asset table that serves the app's files. A helper builds a small Brotli-compressed
 * table sorted by path. The tests check how resolveAsset maps request paths onto it, falling back
 * to "/index.html", and what serveAsset answers: status, decompressed body, content type and the
 * policy header. They also check how contentTypeFor reads extensions. A last test checks that the
 * generated compiledAssets table is sorted and that every entry inflates to its recorded size.
 */
#include "assets/asset_table.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace murra {
namespace {

// A small table built the way the generator builds the real one.
class TestTable {
 public:
  explicit TestTable(std::vector<std::pair<std::string, std::string>> files) {
    // Sorting by path puts the helper's table in the order the generated table is checked for
    // below.
    std::sort(files.begin(), files.end());
    for (auto& [path, content] : files) {
      // The buffer is the encoder's worst-case size plus slack. BrotliEncoderCompress takes size
      // as the buffer's capacity and sets it to the bytes written, so the resize trims the string
      // to the real stream.
      std::string packed(BrotliEncoderMaxCompressedSize(content.size()) + 16, '\0');
      size_t size = packed.size();
      BrotliEncoderCompress(9, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, content.size(),
                            reinterpret_cast<const uint8_t*>(content.data()), &size,
                            reinterpret_cast<uint8_t*>(packed.data()));
      packed.resize(size);
      paths_.push_back(path);
      packed_.push_back(packed);
      sizes_.push_back(content.size());
    }
    // The entries are built in a second pass, after every string is stored. Growing packed_ moves
    // its strings, and short ones carry their bytes inside the object, so spans taken during the
    // first loop could point at freed memory.
    for (std::size_t i = 0; i < paths_.size(); ++i) {
      entries_.push_back(
          {paths_[i],
           {reinterpret_cast<const unsigned char*>(packed_[i].data()), packed_[i].size()},
           sizes_[i]});
    }
  }
  std::span<const CompressedAsset> table() const { return entries_; }

 private:
  // These vectors hold the compressed bytes that entries_ refers to, so a table is usable only
  // while its TestTable lives.
  std::vector<std::string> paths_, packed_;
  std::vector<std::size_t> sizes_;
  std::vector<CompressedAsset> entries_;
};

// The static local is built on first use and shared by every test, so compression runs once.
const TestTable& appFiles() {
  static const TestTable files({
      {"/index.html", "<!doctype html><title>start</title>"},
      {"/boot.js", "console.log('boot')"},
      {"/assets/index-abc.js", "export {}"},
      {"/assets/index-abc.css", "body{}"},
      {"/auth/done.html", "<p>done</p>"},
      {"/docs/index.html", "<p>docs</p>"},
      {"/icons/icon-192.png", "\x89PNG"},
      {"/manifest.webmanifest", "{}"},
  });
  return files;
}

struct Resolution {
  const char* request;
  const char* served;
};

TEST(AssetTable, ResolvesRequestsInOrderAndFallsBackToTheStartPage) {
  // The cases cover each route. An empty path or "/" gives the start page. A missing ".html" is
  // added, as in "/auth/done". A directory gets its "index.html", with or without the slash.
  // Unknown paths, even under "/assets/", fall back to the start page. A query or fragment is
  // ignored, so "/boot.js?v=2" serves "/boot.js".
  const Resolution cases[] = {
      {"", "/index.html"},
      {"/", "/index.html"},
      {"/index.html", "/index.html"},
      {"/boot.js", "/boot.js"},
      {"/assets/index-abc.js", "/assets/index-abc.js"},
      {"/auth/done", "/auth/done.html"},
      {"/docs", "/docs/index.html"},
      {"/docs/", "/docs/index.html"},
      {"/chat/abc", "/index.html"},
      {"/assets/missing.js", "/index.html"},
      {"/boot.js?v=2", "/boot.js"},
      {"/chat/42#top", "/index.html"},
  };
  for (const auto& entry : cases) {
    const CompressedAsset* asset = resolveAsset(appFiles().table(), entry.request);
    ASSERT_NE(asset, nullptr) << entry.request;
    EXPECT_EQ(asset->path, entry.served) << entry.request;
  }
}

TEST(AssetTable, FailsOnlyWhenTheStartPageIsMissingToo) {
  // Without "/index.html" there is nothing to fall back to. An unknown path then resolves to null
  // and serves 404, while a file that exists is still served with 200.
  const TestTable noStart(std::vector<std::pair<std::string, std::string>>{{"/boot.js", "x"}});
  EXPECT_EQ(resolveAsset(noStart.table(), "/chat/abc"), nullptr);
  EXPECT_EQ(serveAsset(noStart.table(), "/chat/abc", "policy").status, 404);
  EXPECT_EQ(serveAsset(noStart.table(), "/boot.js", "policy").status, 200);
}

TEST(AssetTable, ServesDecompressedBytesWithTheirTypeAndThePolicyOnPagesOnly) {
  // The unknown path gets the start page's bytes inflated, its HTML type and the policy string
  // passed in.
  const auto page = serveAsset(appFiles().table(), "/chat/abc", "default-src 'self'");
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.body, "<!doctype html><title>start</title>");
  EXPECT_EQ(page.contentType, "text/html; charset=utf-8");
  EXPECT_EQ(page.contentSecurityPolicy, "default-src 'self'");

  // A script gets its own type, and its policy stays empty: only pages carry the header.
  const auto script = serveAsset(appFiles().table(), "/boot.js", "default-src 'self'");
  EXPECT_EQ(script.body, "console.log('boot')");
  EXPECT_EQ(script.contentType, "text/javascript; charset=utf-8");
  EXPECT_TRUE(script.contentSecurityPolicy.empty());
}

TEST(AssetTable, ADamagedStreamIsAServerErrorNotACrash) {
  // The stream is not valid Brotli, whatever size the entry claims. Decompression gives an empty
  // optional, and serving "/" through that entry turns it into status 500.
  const unsigned char garbage[] = {0xff, 0x00, 0x13, 0x37};
  const CompressedAsset broken[] = {{"/index.html", garbage, 100}};
  EXPECT_FALSE(decompressAsset(broken[0]).has_value());
  EXPECT_EQ(serveAsset(broken, "/", "p").status, 500);
}

TEST(AssetTable, ContentTypesFollowTheExtension) {
  // Matching ignores case, as "/UPPER.PNG" shows. A dot in a directory name is not an extension,
  // so "/dir.v2/file" and "/noextension" both get the generic octet-stream type.
  const std::pair<const char*, const char*> cases[] = {
      {"/index.html", "text/html; charset=utf-8"},
      {"/assets/a.js", "text/javascript; charset=utf-8"},
      {"/assets/a.css", "text/css; charset=utf-8"},
      {"/manifest.webmanifest", "application/manifest+json"},
      {"/icons/icon-192.png", "image/png"},
      {"/icons/icon.svg", "image/svg+xml"},
      {"/assets/geist.woff2", "font/woff2"},
      {"/data.json", "application/json"},
      {"/UPPER.PNG", "image/png"},
      {"/noextension", "application/octet-stream"},
      {"/dir.v2/file", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(contentTypeFor(path), type) << path;
}

TEST(CompiledAssets, TheGeneratedTableIsSortedAndEveryFileDecompresses) {
  const auto table = compiledAssets();
  // The table is empty when the web bundle was not built before the shell.
  ASSERT_FALSE(table.empty()) << "web/dist-desktop was not built before the shell";
  EXPECT_TRUE(std::is_sorted(table.begin(), table.end(),
                             [](const auto& a, const auto& b) { return a.path < b.path; }));
  EXPECT_NE(findAsset(table, "/index.html"), nullptr);
  for (const auto& asset : table) {
    auto bytes = decompressAsset(asset);
    ASSERT_TRUE(bytes.has_value()) << asset.path;
    // Each file must inflate to exactly the size recorded for it.
    EXPECT_EQ(bytes->size(), asset.size) << asset.path;
  }
}

}  // namespace
}  // namespace murra
