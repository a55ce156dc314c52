/*
 * Helpers for the update tests: running external tools, reading and writing files, base64 text,
 * minisign key pairs and signatures, tar packages and temporary folders. makeKey, sign, release
 * and packFolder all go through runProgram and throw runtime_error when their tool exits non-zero.
 * Each then reads back the file the tool wrote. Keys and signatures come back as base64 of the
 * tool's text files, the form the verifier tests pass in.
 */
#include "test_files.h"

#include <fcntl.h>
#include <sodium.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

extern char** environ;

namespace murra::update::testing {

int runProgram(const std::vector<std::string>& argv) {
  // posix_spawnp takes mutable char*, so the arguments are copied and pointers into the copies are
  // passed; copy must outlive the spawn call.
  std::vector<std::string> copy = argv;
  std::vector<char*> pointers;
  for (std::string& argument : copy) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // stdin and stdout go to /dev/null, while stderr stays on the test's own stream, so tool errors
  // remain visible.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  // The program name is searched on PATH. A failed spawn returns -1, the same value as a child
  // killed by a signal.
  if (posix_spawnp(&child, pointers[0], &actions, nullptr, pointers.data(), environ) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing or unreadable file yields an empty string rather than an error.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const fs::path& path, const std::string& bytes, bool executable) {
  fs::create_directories(path.parent_path());
  // The temporary stream is flushed and closed at the end of this statement, before the
  // permissions change.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  if (executable) {
    fs::permissions(path, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add);
  }
}

std::string base64(const std::string& bytes) {
  // ENCODED_LEN counts the terminating NUL, so after encoding the string is cut at that NUL.
  std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  text.resize(text.find('\0'));
  return text;
}

TestKey makeKey(const fs::path& folder, const std::string& name) {
  // -W makes the key without a password and -f overwrites existing files, so repeated calls in one
  // folder succeed.
  TestKey key{folder / (name + ".pub"), folder / (name + ".key"), {}};
  if (runProgram({"minisign", "-G", "-W", "-f", "-p", key.publicFile.string(), "-s",
                  key.secretFile.string()}) != 0) {
    throw std::runtime_error("minisign could not make a key pair");
  }
  key.setting = base64(readBytes(key.publicFile));
  return key;
}

std::string sign(const TestKey& key, const fs::path& file, bool legacy) {
  const fs::path signature = file.string() + ".minisig";
  std::vector<std::string> argv = {"minisign", "-S",          "-s", key.secretFile.string(),
                                   "-m",       file.string(), "-x", signature.string()};
  // Inserting -l right after -S asks minisign for the legacy signature form.
  if (legacy) argv.insert(argv.begin() + 2, "-l");
  if (runProgram(argv) != 0) throw std::runtime_error("minisign could not sign");
  return base64(readBytes(signature));
}

std::string release(const TestKey& key, const fs::path& file, const std::string& version) {
  // The release script's signature is read from the same .minisig name beside the file that sign()
  // uses.
  if (runProgram({MURRA_RELEASE_SCRIPT, "sign", version, file.string(), key.secretFile.string()}) !=
      0) {
    throw std::runtime_error("the release step could not sign");
  }
  return base64(readBytes(file.string() + ".minisig"));
}

std::string packFolder(const fs::path& folder) {
  const fs::path archive = folder.string() + ".tar.gz";
  // With -C and ".", members are stored relative to the folder, as ./bin/…, and the archive is
  // written beside the folder.
  if (runProgram({"tar", "-czf", archive.string(), "-C", folder.string(), "."}) != 0) {
    throw std::runtime_error("tar could not pack " + folder.string());
  }
  return readBytes(archive);
}

ScratchFolder::ScratchFolder() {
  // mkdtemp replaces the XXXXXX in the buffer itself and creates the folder with mode 0700.
  std::string pattern = (fs::temp_directory_path() / "murra-update-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  // Errors are ignored so the destructor never throws, even if a test changed permissions inside
  // the folder.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

}  // namespace murra::update::testing
