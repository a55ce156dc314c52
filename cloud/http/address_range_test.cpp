/*
 * Unit tests for AddressRange, covering parsing and prefix matching for IPv4, IPv6 and IPv4-mapped
 * peers.
 */
#include "http/address_range.h"

#include <gtest/gtest.h>

namespace murra::cloud {
namespace {

TEST(AddressRange, ParsesOnlyAnAddressWithAFittingPrefix) {
  EXPECT_TRUE(AddressRange::parse("10.88.0.1/16"));
  EXPECT_TRUE(AddressRange::parse("fd00::1/64"));
  // Each bad input fails for a different reason: no slash, a prefix too long, an empty prefix, a
  // trailing character, a host name, an IPv6 prefix over 128 and an empty address.
  for (const char* bad :
       {"10.88.0.1", "10.88.0.1/33", "10.88.0.1/", "10.88.0.1/1x", "host/8", "fd00::1/129", "/8"}) {
    EXPECT_FALSE(AddressRange::parse(bad)) << bad;
  }
}

TEST(AddressRange, ContainsPeersInsideThePrefixOnly) {
  struct Case {
    const char* range;
    const char* peer;
    bool inside;
  };
  // The /12 pair checks a mask that ends inside a byte. The cases also check that a mapped peer
  // matches an IPv4 range, that an IPv6 peer never matches an IPv4 range, and that /0 matches any
  // IPv4 peer.
  for (const Case& c : std::initializer_list<Case>{
           {"10.88.0.1/16", "10.88.3.7", true},
           {"10.88.0.1/16", "10.89.0.1", false},
           {"10.88.0.1/16", "::ffff:10.88.0.9", true},
           {"192.168.1.20/32", "192.168.1.20", true},
           {"192.168.1.20/32", "192.168.1.21", false},
           {"10.88.0.1/12", "10.95.255.255", true},
           {"10.88.0.1/12", "10.96.0.0", false},
           {"fd00::1/64", "fd00::abcd", true},
           {"fd00::1/64", "fd00:0:0:1::1", false},
           {"10.88.0.1/16", "fd00::1", false},
           {"10.88.0.1/0", "8.8.8.8", true},
       }) {
    EXPECT_EQ(AddressRange::parse(c.range)->contains(c.peer), c.inside) << c.range << " " << c.peer;
  }
}

}  // namespace
}  // namespace murra::cloud
