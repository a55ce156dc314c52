// An address block "ADDR/PREFIX" (IPv4 or IPv6) and whether a peer's address lies in it: the
// runner listener answers only peers on the container engine's bridge.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace murra::cloud {

class AddressRange {
 public:
  // Nullopt for anything but an address, "/" and a prefix length that fits its family.
  static std::optional<AddressRange> parse(std::string_view text);
  // `peer` as text; an IPv4 address mapped into IPv6 (::ffff:a.b.c.d) counts as IPv4.
  bool contains(std::string_view peer) const;
  const std::string& address() const { return address_; }

 private:
  std::string address_;  // the address part, as given
  bool v6_ = false;
  std::array<unsigned char, 16> bytes_{};
  int prefix_ = 0;
};

}  // namespace murra::cloud
