#include "minisign_verify.h"

#include <sodium.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace murra::update {

namespace {

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";

bool sodium_ready() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

std::optional<std::vector<unsigned char>> base64_bytes(std::string_view text) {
  std::vector<unsigned char> bytes(text.size() / 4 * 3 + 3);
  std::size_t length = 0;
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), " \t\r\n", &length,
                        nullptr, sodium_base64_VARIANT_ORIGINAL) != 0) {
    return std::nullopt;
  }
  bytes.resize(length);
  return bytes;
}

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t feed = text.find('\n');
    std::string_view line = text.substr(0, feed);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (feed == std::string_view::npos) break;
    text.remove_prefix(feed + 1);
  }
  return lines;
}

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

Outcome<SigningKey> read_signing_key(std::string_view setting) {
  using Result = Outcome<SigningKey>;
  const auto decoded = base64_bytes(setting);
  if (!decoded || decoded->empty()) return Result::failure("the update public key is not base64");
  const std::string text(decoded->begin(), decoded->end());
  std::optional<std::vector<unsigned char>> key_bytes;
  for (std::string_view line : lines_of(text)) {
    if (line.empty() || starts_with(line, kUntrusted)) continue;
    key_bytes = base64_bytes(line);
    break;
  }
  if (!key_bytes && decoded->size() == 42) key_bytes = decoded;  // the bare key line itself
  if (!key_bytes || key_bytes->size() != 42 || (*key_bytes)[0] != 'E' || (*key_bytes)[1] != 'd') {
    return Result::failure("the update public key is not a minisign Ed25519 public key");
  }
  SigningKey key;
  std::copy_n(key_bytes->begin() + 2, 8, key.key_id.begin());
  std::copy_n(key_bytes->begin() + 10, 32, key.public_key.begin());
  return Result::success(key);
}

Problem verify_signature(const SigningKey& key, std::string_view signature, std::string_view data) {
  if (!sodium_ready()) return "the signature library could not be initialised";
  const auto file = base64_bytes(signature);
  if (!file) return "the update signature is not base64";
  const std::string text(file->begin(), file->end());
  const std::vector<std::string_view> lines = lines_of(text);
  if (lines.size() < 4 || !starts_with(lines[0], kUntrusted) || !starts_with(lines[2], kTrusted)) {
    return "the update signature is not a minisign signature";
  }
  const auto signature_line = base64_bytes(lines[1]);
  const auto global_line = base64_bytes(lines[3]);
  if (!signature_line || signature_line->size() != 74 || !global_line ||
      global_line->size() != crypto_sign_BYTES) {
    return "the update signature is not a minisign signature";
  }
  const unsigned char* algorithm = signature_line->data();
  const bool legacy = algorithm[0] == 'E' && algorithm[1] == 'd';
  const bool prehashed = algorithm[0] == 'E' && algorithm[1] == 'D';
  if (!legacy && !prehashed) return "the update signature uses an unknown algorithm";
  if (!std::equal(key.key_id.begin(), key.key_id.end(), signature_line->begin() + 2)) {
    return "the update was signed with a different key";
  }
  const unsigned char* package_signature = signature_line->data() + 10;

  std::array<unsigned char, crypto_generichash_BYTES_MAX> digest{};
  const unsigned char* message = reinterpret_cast<const unsigned char*>(data.data());
  unsigned long long message_size = data.size();
  if (prehashed) {
    crypto_generichash(digest.data(), digest.size(), message, data.size(), nullptr, 0);
    message = digest.data();
    message_size = digest.size();
  }
  if (crypto_sign_verify_detached(package_signature, message, message_size,
                                  key.public_key.data()) != 0) {
    return "the update package does not match its signature";
  }

  const std::string_view trusted = lines[2].substr(kTrusted.size());
  std::vector<unsigned char> global_message(package_signature,
                                            package_signature + crypto_sign_BYTES);
  global_message.insert(global_message.end(), trusted.begin(), trusted.end());
  if (crypto_sign_verify_detached(global_line->data(), global_message.data(), global_message.size(),
                                  key.public_key.data()) != 0) {
    return "the update signature's trusted comment does not match its signature";
  }
  return std::nullopt;
}

}  // namespace murra::update
