// Masking throughput: 10 MB of command output, in 4 KB chunks as the runner sends them,
// through the mask of 100 vault values (a few of them present in the output). Prints MB/s
// beside its floor, the same chunks searched for a single value and copied out (the least a
// mask does); the mask makes one pass over the bytes, so the figure should hardly move with the
// count.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench_row.h"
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
  const double megabytesOut = static_cast<double>(output.size()) / (1 << 20);
  auto secondsOf = [](auto&& body) {
    auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  double best = 0;
  double floorBest = 0;
  std::size_t maskedBytes = 0;
  // The mask and its floor take turns, best of five each.
  for (int round = 0; round < 5; ++round) {
    SecretMask mask(secrets);
    std::size_t out = 0;
    double seconds = secondsOf([&] {
      for (std::size_t at = 0; at < output.size(); at += kChunk) {
        out += mask.feed(std::string_view(output).substr(at, kChunk)).size();
      }
      out += mask.finish().size();
    });
    best = std::max(best, megabytesOut / seconds);
    maskedBytes = out;
    std::size_t copied = 0;
    std::size_t found = 0;
    double floorSeconds = secondsOf([&] {
      for (std::size_t at = 0; at < output.size(); at += kChunk) {
        std::string_view chunk = std::string_view(output).substr(at, kChunk);
        found += chunk.find(secrets.front().value) != std::string_view::npos ? 1 : 0;
        copied += std::string(chunk).size();
      }
    });
    if (copied != output.size() || found == 0) return 1;
    floorBest = std::max(floorBest, megabytesOut / floorSeconds);
  }
  murra::bench::row(
      "vault mask: " + std::to_string(output.size() >> 20) + " MB against " +
          std::to_string(entries) + " entries",
      {best, "MB/s", 0}, "50 MB/s", murra::bench::Measure{floorBest, "MB/s", 0},
      "[best of 5; " + std::to_string(maskedBytes) +
          " bytes out; floor: the same chunks searched for one value and copied out]");
  return 0;
}
