/*
 * Keeps one symmetric key in a file and uses it to seal and open secrets with libsodium's
 * secretbox. seal puts a fresh random nonce in front of the authenticated ciphertext and returns
 * both as unpadded base64url. open decodes that layout and answers nullopt when decoding or
 * authentication fails. keyVault asks Services for a KeyVault whose factory reads model-keys.key
 * in the data directory.
 */
#include "core/secret_box.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <stdexcept>

#include "core/area.h"
#include "core/crypto.h"

namespace murra::cloud {

// When the file cannot be opened for reading, a new random key is written instead. O_EXCL makes
// the creation fail rather than replace a file that already exists.
KeyVault::KeyVault(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    randombytes_buf(key_.data(), key_.size());
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot create the key file " + path);
    bool written = ::write(fd, key_.data(), key_.size()) == static_cast<ssize_t>(key_.size());
    ::fsync(fd);
    ::close(fd);
    if (!written) throw std::runtime_error("cannot write the key file " + path);
    return;
  }
  ::fchmod(fd, 0600);
  ssize_t n = ::read(fd, key_.data(), key_.size());
  ::close(fd);
  // A short read fails construction, so a truncated file never yields a partial key.
  if (n != static_cast<ssize_t>(key_.size())) throw std::runtime_error("bad key file " + path);
}

std::string KeyVault::seal(const std::string& secret) const {
  // The layout is the nonce, then the MAC, then a ciphertext as long as the secret.
  std::string out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + secret.size(), '\0');
  auto* bytes = reinterpret_cast<unsigned char*>(out.data());
  randombytes_buf(bytes, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(bytes + crypto_secretbox_NONCEBYTES,
                        reinterpret_cast<const unsigned char*>(secret.data()), secret.size(), bytes,
                        key_.data());
  std::string encoded = base64Url(out);
  // The raw buffer is wiped once its encoded form exists.
  sodium_memzero(out.data(), out.size());
  return encoded;
}

std::optional<std::string> KeyVault::open(const std::string& sealed) const {
  // Decoded bytes are always fewer than the encoded characters, so this size is enough.
  std::string raw(sealed.size(), '\0');
  std::size_t length = 0;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(raw.data()), raw.size(), sealed.data(),
                        sealed.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0 ||
      length < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) {
    return std::nullopt;
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(raw.data());
  std::string plain(length - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                 bytes + crypto_secretbox_NONCEBYTES,
                                 length - crypto_secretbox_NONCEBYTES, bytes, key_.data()) != 0) {
    return std::nullopt;
  }
  return plain;
}

const KeyVault& keyVault(Services& s) {
  return s.shared<KeyVault>(
      [&s] { return std::make_unique<KeyVault>(s.settings.dataDir + "/model-keys.key"); });
}

}  // namespace murra::cloud
