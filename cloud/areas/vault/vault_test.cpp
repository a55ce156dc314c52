/*
 * Table tests for the vault's name and value rules and for finding the variable names a command
 * refers to.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "areas/vault/vault.h"
#include "areas/vault/vault_use.h"

namespace murra::cloud {
namespace {

TEST(VaultRules, NamesAsATable) {
  struct Case {
    std::string name;
    std::string problem;
  };
  // Covers the name rule's bounds (2 and 64 characters), characters it refuses, reserved names and
  // the MURRA_ prefix, and names that only begin like a reserved one.
  std::vector<Case> cases = {
      {"GITHUB_TOKEN", ""},
      {"A1", ""},
      {"AB", ""},
      {std::string(64, 'A'), ""},
      {std::string(65, 'A'), "invalid_name"},
      {"A", "invalid_name"},
      {"", "invalid_name"},
      {"1TOKEN", "invalid_name"},
      {"_TOKEN", "invalid_name"},
      {"github_token", "invalid_name"},
      {"GITHUB-TOKEN", "invalid_name"},
      {"TOKEN\n", "invalid_name"},
      {"PATH", "reserved_name"},
      {"LD_PRELOAD", "reserved_name"},
      {"PROMPT_COMMAND", "reserved_name"},
      {"CI", "reserved_name"},
      {"MURRA_KEY", "reserved_name"},
      {"MURRA_", "reserved_name"},
      {"MURRAY", ""},
      {"PATH2", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(vaultNameProblem(c.name), c.problem) << c.name;
}

TEST(VaultRules, ValuesAsATable) {
  struct Case {
    std::string value;
    bool ok;
  };
  // Lengths are in characters: "äöüß" is four and passes. An invalid UTF-8 tail and an embedded
  // NUL both fail.
  std::vector<Case> cases = {
      {"abc", false},
      {"abcd", true},
      {"äöü", false},  // three characters, six bytes
      {"äöüß", true},
      {std::string(8000, 'x'), true},
      {std::string(8001, 'x'), false},
      {std::string("ab\0cd", 5), false},
      {"ab\xff\xfe", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(vaultValueProblem(c.value).empty(), c.ok) << c.value.size();
  }
}

TEST(VaultUse, NamesACommandRefersTo) {
  struct Case {
    std::string command;
    std::vector<std::string> names;
  };
  // Braces and ${NAME:-default} yield the bare name, repeats are listed once in first order, and
  // "$1", "$$", a lone "$" and "${ }" yield nothing. A backslash before '$' and lower-case names
  // do not prevent a match.
  std::vector<Case> cases = {
      {"echo $TOKEN", {"TOKEN"}},
      {"curl -H \"x: ${API_KEY}\" https://x/${API_KEY:-none}", {"API_KEY"}},
      {"echo $TOKEN_B$TOKEN;echo $TOKEN", {"TOKEN_B", "TOKEN"}},
      {"echo $1 $$ $ ${ } price$", {}},
      {"echo \\$ESC $lower", {"ESC", "lower"}},
  };
  for (const auto& c : cases) EXPECT_EQ(referencedNames(c.command), c.names) << c.command;
}

}  // namespace
}  // namespace murra::cloud
