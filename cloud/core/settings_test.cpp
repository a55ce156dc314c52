/*
 * Checks that parseSettings keeps the defaults of options not given, applies flags and repeated
 * options, and answers an error text for a bad value, a missing value, the wildcard origin or an
 * unknown option.
 */
#include "core/settings.h"

#include <gtest/gtest.h>

namespace murra::cloud {

TEST(Settings, DefaultsAndOptions) {
  auto parsed = parseSettings({"--port", "0", "--allow-origin", "http://localhost:5190",
                               "--allow-origin", "http://127.0.0.1:5190", "--test-control",
                               "--data-dir", "/tmp/x", "--limit-starts", "3"});
  ASSERT_TRUE(std::holds_alternative<Settings>(parsed));
  const auto& s = std::get<Settings>(parsed);
  EXPECT_EQ(s.listen, "127.0.0.1");
  // 0 lies inside the --port bounds of 0 to 65535.
  EXPECT_EQ(s.port, 0);
  EXPECT_EQ(s.allowOrigins.size(), 2u);
  EXPECT_TRUE(s.testControl);
  EXPECT_EQ(s.dataDir, "/tmp/x");
  EXPECT_EQ(s.limits.startsPerAddress, 3);
}

TEST(Settings, RefusesBadValues) {
  // Each case fails a different check: the bound, the missing value, the origin rule, the option
  // lookup and the number parse.
  for (auto args : std::vector<std::vector<std::string>>{{"--port", "70000"},
                                                         {"--port"},
                                                         {"--allow-origin", "*"},
                                                         {"--bogus"},
                                                         {"--limit-starts", "x"}}) {
    EXPECT_TRUE(std::holds_alternative<std::string>(parseSettings(args))) << args[0];
  }
}

}  // namespace murra::cloud
