// The cloud's mail: instead of sending, every mail is written as a file into the outbox folder
// under the data folder, and a log line names the file (never its content).
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace murra::cloud {

struct Mail {
  std::string to;
  std::string subject;
  std::string text;
  std::string file;
};

class Outbox {
 public:
  void open(const std::string& folder);
  const std::string& folder() const { return folder_; }
  // Writes the mail durably; false when the file could not be written.
  bool send(const std::string& to, const std::string& subject, const std::string& text,
            int64_t nowMs);
  std::optional<Mail> latest(const std::string& to) const;

 private:
  std::string folder_;
  std::mutex mutex_;
  int64_t sequence_ = 0;
};

}  // namespace murra::cloud
