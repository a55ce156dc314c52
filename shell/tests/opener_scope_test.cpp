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
  for (const auto& [url, allowed] : cases) {
    EXPECT_EQ(openerAllows(url, "http://127.0.0.1:8787"), allowed) << url;
  }
}

TEST(OpenerScope, FollowsTheServiceAddressInForce) {
  const std::pair<const char*, bool> cases[] = {
      {"http://127.0.0.1:41234/auth/login?login=x", true},
      {"http://127.0.0.1:41234/", true},
      {"http://127.0.0.1:8787/auth/x", true},  // the usual local instance stays reachable
      {"http://127.0.0.1:41234", false},
      {"http://127.0.0.1:412345/", false},
      {"http://127.0.0.1:41234@evil.example/", false},
      {"http://127.0.0.1:4123/", false},
  };
  for (const auto& [url, allowed] : cases) {
    EXPECT_EQ(openerAllows(url, "http://127.0.0.1:41234"), allowed) << url;
  }
}

}  // namespace
}  // namespace murra
