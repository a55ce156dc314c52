/*
 * Tests the content security policy built from the service URL, and urlOrigin, which keeps scheme,
 * host and port.
 */
#include "assets/content_policy.h"

#include <gtest/gtest.h>

namespace murra {
namespace {

TEST(ContentPolicy, LocalServiceBuild) {
  EXPECT_EQ(contentSecurityPolicy("http://127.0.0.1:8787"),
            "default-src 'self'; img-src 'self' data: blob:; style-src 'self' 'unsafe-inline'; "
            "font-src 'self' data:; media-src 'self' blob:; "
            "connect-src 'self' http://127.0.0.1:8787 wss://127.0.0.1:8787");
}

TEST(ContentPolicy, HostedServiceAddsItsOriginAndTheWssForm) {
  // A hosted service keeps the local entry and adds its origin and the wss form of it. The
  // "/base/" path is dropped.
  EXPECT_EQ(contentSecurityPolicy("https://cloud.example.com:8443/base/"),
            "default-src 'self'; img-src 'self' data: blob:; style-src 'self' 'unsafe-inline'; "
            "font-src 'self' data:; media-src 'self' blob:; connect-src 'self' "
            "http://127.0.0.1:8787 https://cloud.example.com:8443 wss://cloud.example.com:8443");
}

TEST(ContentPolicy, HasNoScriptSourceSoInlineScriptsFallBackToSelf) {
  // With no script-src, script loading falls back to default-src 'self'.
  EXPECT_EQ(contentSecurityPolicy("https://x.example").find("script-src"), std::string::npos);
}

TEST(UrlOrigin, KeepsSchemeHostAndPort) {
  EXPECT_EQ(urlOrigin("murra://localhost/chat/1?x#y"), "murra://localhost");
  EXPECT_EQ(urlOrigin("https://a.example:8443"), "https://a.example:8443");
  // A URL with no "//" authority, or with an empty host, has no origin and gives an empty string.
  EXPECT_EQ(urlOrigin("mailto:someone@example.com"), "");
  EXPECT_EQ(urlOrigin("https:///path"), "");
}

}  // namespace
}  // namespace murra
