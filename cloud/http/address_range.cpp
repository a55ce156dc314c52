/*
 * Parses "ADDR/PREFIX" into the address family and up to 16 address bytes. contains parses the
 * peer the same way and compares the first prefix bits byte by byte. An IPv4-mapped IPv6 address
 * is folded to plain IPv4 before any comparison, and addresses of different families never match.
 */
#include "http/address_range.h"

#include <arpa/inet.h>

#include <charconv>

namespace murra::cloud {

namespace {

// Parses an address into 16 bytes; false when it is none. IPv4 fills the first four.
bool addressBytes(const std::string& text, bool& v6, std::array<unsigned char, 16>& bytes) {
  bytes.fill(0);
  if (::inet_pton(AF_INET, text.c_str(), bytes.data()) == 1) {
    v6 = false;
    return true;
  }
  if (::inet_pton(AF_INET6, text.c_str(), bytes.data()) != 1) return false;
  // The first twelve bytes of an IPv4-mapped IPv6 address are ten zeros and two 0xff. Such an
  // address is moved into the IPv4 layout so it matches IPv4 ranges.
  static constexpr unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
  if (std::equal(std::begin(kMapped), std::end(kMapped), bytes.begin())) {
    std::copy(bytes.begin() + 12, bytes.end(), bytes.begin());
    std::fill(bytes.begin() + 4, bytes.end(), 0);
    v6 = false;
    return true;
  }
  v6 = true;
  return true;
}

}  // namespace

std::optional<AddressRange> AddressRange::parse(std::string_view text) {
  auto slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  AddressRange range;
  range.address_ = std::string(text.substr(0, slash));
  std::string_view length = text.substr(slash + 1);
  // from_chars accepts a leading minus for int, so "/-1" parses here and fails the range check
  // below. Trailing characters such as "1x" fail the end check.
  auto [end, error] = std::from_chars(length.data(), length.data() + length.size(), range.prefix_);
  if (error != std::errc() || end != length.data() + length.size() || length.empty()) {
    return std::nullopt;
  }
  if (!addressBytes(range.address_, range.v6_, range.bytes_)) return std::nullopt;
  if (range.prefix_ < 0 || range.prefix_ > (range.v6_ ? 128 : 32)) return std::nullopt;
  return range;
}

bool AddressRange::contains(std::string_view peer) const {
  bool v6 = false;
  std::array<unsigned char, 16> bytes{};
  if (!addressBytes(std::string(peer), v6, bytes) || v6 != v6_) return false;
  int bits = prefix_;
  // Whole bytes are compared first, then a partial mask. For /12 the first byte uses 0xff and the
  // second 0xf0. 10.95.x keeps 0x50 and matches 10.88, while 10.96 gives 0x60 and fails.
  for (std::size_t i = 0; bits > 0; ++i, bits -= 8) {
    unsigned mask = bits >= 8 ? 0xffu : (0xffu << (8 - bits)) & 0xffu;
    if ((bytes[i] & mask) != (bytes_[i] & mask)) return false;
  }
  return true;
}

}  // namespace murra::cloud
