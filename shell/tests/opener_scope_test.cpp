#include "dispatch/opener_scope.h"

#include <gtest/gtest.h>

namespace murra {
namespace {

TEST(OpenerScope, AllowsHttpsAndTheLocalServiceOnly) {
  const std::pair<const char*, bool> cases[] = {
      {"https://orvex.de/login?state=abc", true},
      {"https://example.com", true},
      {"http://127.0.0.1:8787/", true},
      {"http://127.0.0.1:8787/auth/start?x=1", true},
      {"mailto:team@example.com", false},
      {"tel:+49301234567", false},
      {"http://example.com/", false},
      {"http://127.0.0.1:8788/", false},
      {"http://127.0.0.1:8787", false},  // the scope is the service's paths, "/…"
      {"http://127.0.0.1:8787@evil.example/", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"HTTPS://EXAMPLE.COM", false},
      {"", false},
  };
  for (const auto& [url, allowed] : cases) EXPECT_EQ(openerAllows(url), allowed) << url;
}

}  // namespace
}  // namespace murra
