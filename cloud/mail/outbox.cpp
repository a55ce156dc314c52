/*
 * Writes each mail as a new file in the outbox folder and reads back the newest one for an
 * address; open must run first to set and create the folder. File names start with a zero-padded
 * time and sequence and end in a key taken from the address. latest can therefore find an
 * address's newest mail as the greatest file name with that key.
 */
#include "mail/outbox.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "core/crypto.h"
#include "core/text.h"

namespace murra::cloud {

namespace fs = std::filesystem;

static std::string mailboxKey(const std::string& to) {
  // Lowercasing first makes addresses that differ only in case share one key: the first 16 hex
  // characters of the SHA-256.
  return hex(sha256(toLower(to))).substr(0, 16);
}

void Outbox::open(const std::string& folder) {
  folder_ = folder;
  fs::create_directories(folder_);
}

bool Outbox::send(const std::string& to, const std::string& subject, const std::string& text,
                  int64_t nowMs) {
  std::lock_guard lock(mutex_);
  char stamp[32];
  // Example: nowMs 1234 and sequence 1 give "0000000001234-000001"; the fixed widths keep string
  // order equal to time order, and the sequence separates mails in the same millisecond.
  std::snprintf(stamp, sizeof stamp, "%013lld-%06lld", static_cast<long long>(nowMs),
                static_cast<long long>(++sequence_ % 1000000));
  std::string name = std::string(stamp) + "-" + mailboxKey(to) + ".eml";
  std::string path = folder_ + "/" + name;
  std::string content = "To: " + to + "\nSubject: " + subject + "\nDate: " + isoTime(nowMs) +
                        "\nContent-Type: text/plain; charset=utf-8\n\n" + text;
  // O_EXCL makes the open fail rather than overwrite an existing name, and mode 0600 leaves the
  // file to its owner alone.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const char* data = content.data();
  std::size_t left = content.size();
  // write may take fewer bytes than asked, so the loop resumes where it stopped; an error or
  // zero-byte write returns false.
  while (left > 0) {
    ssize_t n = ::write(fd, data, left);
    if (n <= 0) {
      ::close(fd);
      return false;
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  ::fsync(fd);
  ::close(fd);
  std::cerr << "murra-cloud: mail to " << to << " written to " << path << std::endl;
  return true;
}

std::optional<Mail> Outbox::latest(const std::string& to) const {
  std::string suffix = "-" + mailboxKey(to) + ".eml";
  std::string best;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder_, ec)) {
    std::string name = entry.path().filename().string();
    if (name.size() > suffix.size() && name.ends_with(suffix) && name > best) best = name;
  }
  if (best.empty()) return std::nullopt;
  std::ifstream in(folder_ + "/" + best, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  std::string all = content.str();
  Mail mail;
  mail.file = folder_ + "/" + best;
  // The header ends at the first blank line; with no blank line, the whole file counts as header
  // and the text stays empty.
  std::size_t split = all.find("\n\n");
  std::string head = all.substr(0, split);
  mail.text = split == std::string::npos ? "" : all.substr(split + 2);
  std::istringstream lines(head);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("To: ", 0) == 0) mail.to = line.substr(4);
    if (line.rfind("Subject: ", 0) == 0) mail.subject = line.substr(9);
  }
  return mail;
}

}  // namespace murra::cloud
