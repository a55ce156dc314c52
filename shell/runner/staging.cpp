/*
 * Copies the runner's build files from the resource directory into the cache and names the image
 * by their bytes. stageRunner reads each file whole with readFile and writes it with replaceFile
 * through a temporary and a rename. It then tags the image with contentTag over the exact bytes
 * read, so equal contents give equal image names. imageExists asks the engine tool whether such an
 * image is present.
 */
#include "staging.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace murra::runner {

namespace {
constexpr std::string_view imageRepository = "localhost/orvex-murra-runner";
constexpr std::string_view buildFiles[] = {"Dockerfile", "runner.mjs"};

// Appends to `bytes`; on a read error it answers false with the error text, keeping whatever was
// appended before.
bool readFile(const std::filesystem::path& path, std::string& bytes, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  UniqueFd file(fd);
  char buffer[8192];
  while (true) {
    const ssize_t count = ::read(file.get(), buffer, sizeof buffer);
    if (count > 0) {
      bytes.append(buffer, static_cast<std::size_t>(count));
    } else if (count == 0) {
      return true;
    } else if (errno != EINTR) {
      error = std::strerror(errno);
      return false;
    }
  }
}

// Writes through a temporary file and a rename, so a build reading the directory while
// another command stages never sees half a file.
bool replaceFile(const std::filesystem::path& path, std::string_view bytes, std::string& error) {
  // The pid and a process-wide counter give each write its own temporary, so concurrent staging
  // from threads or processes never shares one.
  static std::atomic<unsigned> counter{0};
  const std::filesystem::path temporary =
      path.string() + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
  // The 0666 mode is narrowed by the process umask.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  {
    UniqueFd file(fd);
    std::size_t written = 0;
    while (written < bytes.size()) {
      const ssize_t count = ::write(file.get(), bytes.data() + written, bytes.size() - written);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) {
        error = std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
      }
      written += static_cast<std::size_t>(count);
    }
  }
  // rename replaces the target in one step because the temporary sits in the same directory.
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    error = std::strerror(errno);
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

Failed<Failure> noFiles(std::string detail) { return fail(Failure{"no_files", std::move(detail)}); }
}  // namespace

std::string contentTag(std::string_view dockerfile, std::string_view runnerScript) {
  // The 64-bit FNV-1a offset basis and prime.
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  const auto add = [&hash](std::string_view bytes) {
    for (char c : bytes) {
      hash ^= static_cast<std::uint8_t>(c);
      hash *= 0x100000001b3ULL;
    }
    hash *= 0x100000001b3ULL;  // the zero byte after each file: XOR with 0 changes nothing
  };
  add(dockerfile);
  add(runnerScript);
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  // The first 12 of the 16 digits are the hash's high 48 bits.
  return std::string(hex, 12);
}

Result<Staged, Failure> stageRunner(const std::filesystem::path& resourceDir,
                                    const std::filesystem::path& cacheDir) {
  // The cache directory is checked first, so with both empty the detail names the cache.
  if (cacheDir.empty()) return noFiles("the cache directory is unknown");
  if (resourceDir.empty()) return noFiles("the resource directory is unknown");
  const std::filesystem::path buildDir = cacheDir / "runner-build";
  std::error_code error;
  std::filesystem::create_directories(buildDir, error);
  if (error) return noFiles(error.message());
  std::string contents[2];
  // Files are handled in order, Dockerfile first; if runner.mjs fails, the Dockerfile already
  // written stays staged.
  for (std::size_t index = 0; index < 2; ++index) {
    const std::string name(buildFiles[index]);
    std::string readError;
    if (!readFile(resourceDir / "runner" / name, contents[index], readError)) {
      return noFiles(name + ": " + readError);
    }
    std::string writeError;
    if (!replaceFile(buildDir / name, contents[index], writeError)) {
      return noFiles(writeError);
    }
  }
  return Staged{buildDir,
                std::string(imageRepository) + ":" + contentTag(contents[0], contents[1])};
}

bool imageExists(const RunnerHost& host, const Engine& engine, const std::string& image) {
  Command command = engineCommand(host, engine.path);
  command.arg("image").arg("inspect").arg("--format").arg("{{.Id}}").arg(image);
  // No output from run (not started, or over the probe limit) and a nonzero exit both count as no
  // image.
  const auto output = run(command, host.limits.probe);
  return output && output->success();
}

}  // namespace murra::runner
