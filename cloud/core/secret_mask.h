// Blacks out secrets in streamed output: every occurrence of a value becomes "[TRESOR:NAME]",
// also when a value arrives split across chunks. One pass over the bytes (Aho-Corasick), so the
// cost does not grow with the number of values. The tail that could still start a value (the
// longest value's length less one) is held back until more output or finish() decides it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace murra::cloud {

struct MaskedSecret {
  std::string name;
  std::string value;
};

class SecretMask {
 public:
  explicit SecretMask(std::vector<MaskedSecret> secrets);
  // Takes a chunk; answers the output that may go out now (possibly empty).
  std::string feed(std::string_view chunk);
  // The held-back tail, masked; the filter is empty afterwards.
  std::string finish();
  bool empty() const { return maxLength_ == 0; }

 private:
  struct Node {
    std::vector<std::pair<unsigned char, int32_t>> next;
    int32_t fail = 0;
    int32_t own = -1;      // the secret whose value ends exactly here, index
    int32_t longest = -1;  // the longest secret ending here (own or by suffix), index
    int32_t shorter = 0;   // the next node down the fail links with a secret of its own (0: none)
  };
  int32_t child(int32_t node, unsigned char c) const;
  void buildTable(const std::vector<int32_t>& order);
  std::string release(bool final);

  std::vector<MaskedSecret> secrets_;
  std::vector<Node> nodes_;
  std::vector<int32_t> rootNext_;  // dense first step, for speed
  // Bytes that begin some value; the search skips every other byte while at the root, with
  // memchr when all values begin with the same byte (-1 otherwise).
  std::array<bool, 256> startsValue_{};
  int onlyFirstByte_ = -1;
  std::array<uint16_t, 256> byteClass_{};
  std::size_t classes_ = 0;
  std::vector<int32_t> table_;  // nodes × classes; empty when too large
  std::size_t maxLength_ = 0;
  std::string pending_;
};

}  // namespace murra::cloud
