// Helpers of the update tests: key pairs and signatures made by Debian's minisign, packages
// made by tar, temporary folders.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace murra::update::testing {

namespace fs = std::filesystem;

// Runs a program with separate arguments; answers its exit status (-1 when it did not run).
int runProgram(const std::vector<std::string>& argv);

std::string readBytes(const fs::path& path);
void writeBytes(const fs::path& path, const std::string& bytes, bool executable = false);
std::string base64(const std::string& bytes);

struct TestKey {
  fs::path publicFile;
  fs::path secretFile;
  std::string setting;  // base64 of the public-key file, the form the build setting takes
};

TestKey makeKey(const fs::path& folder, const std::string& name);
// Base64 of the .minisig file for `file`; `legacy` signs the bytes, otherwise the prehash.
std::string sign(const TestKey& key, const fs::path& file, bool legacy = false);
// Base64 of the .minisig file the release step (scripts/release) writes for `file` signed
// as `version`.
std::string release(const TestKey& key, const fs::path& file, const std::string& version);

// A .tar.gz of everything inside `folder` (member names relative to it).
std::string packFolder(const fs::path& folder);

class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

}  // namespace murra::update::testing
