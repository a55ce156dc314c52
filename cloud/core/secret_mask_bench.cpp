// Masking throughput: 10 MB of command output, in 4 KB chunks as the runner sends them,
// through the mask of 100 vault values (a few of them present in the output). Prints MB/s;
// the mask makes one pass over the bytes, so the figure should hardly move with the count.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/secret_mask.h"

using murra::cloud::MaskedSecret;
using murra::cloud::SecretMask;

int main(int argc, char** argv) {
  std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 10;
  std::size_t entries = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 100;
  std::mt19937 random(42);
  auto token = [&](std::size_t length) {
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-";
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += kChars[random() % (sizeof kChars - 1)];
    return text;
  };
  std::vector<MaskedSecret> secrets;
  for (std::size_t i = 0; i < entries; ++i) {
    secrets.push_back({"TOKEN_" + std::to_string(i), "ghp_" + token(16 + random() % 48)});
  }
  // Log-like lines; every 500th carries one of the values.
  std::string output;
  output.reserve(megabytes << 20);
  for (std::size_t line = 0; output.size() < (megabytes << 20); ++line) {
    output += "2026-12-16 12:00:00 INFO request " + token(40);
    if (line % 500 == 0) output += " auth=" + secrets[line / 500 % entries].value;
    output += '\n';
  }
  constexpr std::size_t kChunk = 4096;
  double best = 0;
  std::size_t maskedBytes = 0;
  for (int round = 0; round < 5; ++round) {
    SecretMask mask(secrets);
    auto start = std::chrono::steady_clock::now();
    std::size_t out = 0;
    for (std::size_t at = 0; at < output.size(); at += kChunk) {
      out += mask.feed(std::string_view(output).substr(at, kChunk)).size();
    }
    out += mask.finish().size();
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    best = std::max(best, static_cast<double>(output.size()) / (1 << 20) / seconds);
    maskedBytes = out;
  }
  std::printf("masking %zu MB against %zu entries: %.0f MB/s (best of 5; %zu bytes out)\n",
              output.size() >> 20, entries, best, maskedBytes);
  return 0;
}
