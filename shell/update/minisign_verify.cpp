#include "minisign_verify.h"

#include <sodium.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace murra::update {

namespace {

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";

bool sodiumReady() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

std::optional<std::vector<unsigned char>> base64Bytes(std::string_view text) {
  std::vector<unsigned char> bytes(text.size() / 4 * 3 + 3);
  std::size_t length = 0;
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), " \t\r\n", &length,
                        nullptr, sodium_base64_VARIANT_ORIGINAL) != 0) {
    return std::nullopt;
  }
  bytes.resize(length);
  return bytes;
}

std::vector<std::string_view> linesOf(std::string_view text) {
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

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

Result<SigningKey, std::string> readSigningKey(std::string_view setting) {
  using Answer = Result<SigningKey, std::string>;
  const auto decoded = base64Bytes(setting);
  if (!decoded || decoded->empty()) return fail("the update public key is not base64");
  const std::string text(decoded->begin(), decoded->end());
  std::optional<std::vector<unsigned char>> keyBytes;
  for (std::string_view line : linesOf(text)) {
    if (line.empty() || startsWith(line, kUntrusted)) continue;
    keyBytes = base64Bytes(line);
    break;
  }
  if (!keyBytes && decoded->size() == 42) keyBytes = decoded;  // the bare key line itself
  if (!keyBytes || keyBytes->size() != 42 || (*keyBytes)[0] != 'E' || (*keyBytes)[1] != 'd') {
    return fail("the update public key is not a minisign Ed25519 public key");
  }
  SigningKey key;
  std::copy_n(keyBytes->begin() + 2, 8, key.keyId.begin());
  std::copy_n(keyBytes->begin() + 10, 32, key.publicKey.begin());
  return Answer::ok(key);
}

Result<std::string, std::string> verifySignature(const SigningKey& key, std::string_view signature,
                                                 std::string_view data) {
  if (!sodiumReady()) return fail("the signature library could not be initialised");
  const auto file = base64Bytes(signature);
  if (!file) return fail("the update signature is not base64");
  const std::string text(file->begin(), file->end());
  const std::vector<std::string_view> lines = linesOf(text);
  if (lines.size() < 4 || !startsWith(lines[0], kUntrusted) || !startsWith(lines[2], kTrusted)) {
    return fail("the update signature is not a minisign signature");
  }
  const auto signatureLine = base64Bytes(lines[1]);
  const auto globalLine = base64Bytes(lines[3]);
  if (!signatureLine || signatureLine->size() != 74 || !globalLine ||
      globalLine->size() != crypto_sign_BYTES) {
    return fail("the update signature is not a minisign signature");
  }
  const unsigned char* algorithm = signatureLine->data();
  const bool legacy = algorithm[0] == 'E' && algorithm[1] == 'd';
  const bool prehashed = algorithm[0] == 'E' && algorithm[1] == 'D';
  if (!legacy && !prehashed) return fail("the update signature uses an unknown algorithm");
  if (!std::equal(key.keyId.begin(), key.keyId.end(), signatureLine->begin() + 2)) {
    return fail("the update was signed with a different key");
  }
  const unsigned char* packageSignature = signatureLine->data() + 10;

  std::array<unsigned char, crypto_generichash_BYTES_MAX> digest{};
  const unsigned char* message = reinterpret_cast<const unsigned char*>(data.data());
  unsigned long long messageSize = data.size();
  if (prehashed) {
    crypto_generichash(digest.data(), digest.size(), message, data.size(), nullptr, 0);
    message = digest.data();
    messageSize = digest.size();
  }
  if (crypto_sign_verify_detached(packageSignature, message, messageSize, key.publicKey.data()) !=
      0) {
    return fail("the update package does not match its signature");
  }

  const std::string_view trusted = lines[2].substr(kTrusted.size());
  std::vector<unsigned char> globalMessage(packageSignature, packageSignature + crypto_sign_BYTES);
  globalMessage.insert(globalMessage.end(), trusted.begin(), trusted.end());
  if (crypto_sign_verify_detached(globalLine->data(), globalMessage.data(), globalMessage.size(),
                                  key.publicKey.data()) != 0) {
    return fail("the update signature's trusted comment does not match its signature");
  }
  return std::string(trusted);
}

std::optional<std::string> signedVersion(std::string_view trustedComment) {
  constexpr std::string_view kField = "version:";
  while (!trustedComment.empty()) {
    const std::size_t end = trustedComment.find_first_of(" \t");
    const std::string_view field = trustedComment.substr(0, end);
    if (startsWith(field, kField) && field.size() > kField.size()) {
      return std::string(field.substr(kField.size()));
    }
    if (end == std::string_view::npos) break;
    trustedComment.remove_prefix(end + 1);
  }
  return std::nullopt;
}

}  // namespace murra::update
