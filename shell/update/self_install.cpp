#include "self_install.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

namespace murra::update {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kNotPerUser =
    "this copy of Orvex Murra was not installed per user and cannot update itself; updates "
    "come through the package manager that installed it";
constexpr auto kToolLimit = std::chrono::seconds(300);

std::string errorText(int error) { return std::system_category().message(error); }

// Removes a temporary folder when the install ends, however it ends.
class TemporaryFolder {
 public:
  explicit TemporaryFolder(fs::path path) : path_(std::move(path)) {}
  ~TemporaryFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

Result<fs::path, std::string> makeTemporaryFolder(const fs::path& parent,
                                                  const std::string& prefix) {
  std::string pattern = (parent / (prefix + "XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    return fail("cannot create a folder in " + parent.string() + ": " + errorText(errno));
  }
  return Result<fs::path, std::string>::ok(fs::path(pattern));
}

Result<void, std::string> writeFile(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) return fail("cannot write " + path.string());
  return {};
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes a file whole or not at all: a temporary file beside it, then a rename.
Result<void, std::string> replaceFile(const fs::path& path, std::string_view bytes) {
  const fs::path temporary = path.parent_path() / ("." + path.filename().string() + ".new");
  if (auto problem = writeFile(temporary, bytes); !problem) return problem;
  std::error_code error;
  fs::rename(temporary, path, error);
  if (error) {
    fs::remove(temporary, error);
    return fail("cannot write " + path.string());
  }
  return {};
}

// Points `link` at `target` atomically: a new link beside it renamed over the old one.
Result<void, std::string> switchLink(const fs::path& link, const fs::path& target) {
  const fs::path temporary = link.parent_path() / ("." + link.filename().string() + ".new");
  std::error_code error;
  fs::remove(temporary, error);
  fs::create_directory_symlink(target, temporary, error);
  if (!error) fs::rename(temporary, link, error);
  if (error) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return fail("cannot switch " + link.string() + " to " + target.string() + ": " +
                error.message());
  }
  return {};
}

const char* tarProgram() {
  return ::access("/usr/bin/tar", X_OK) == 0 ? "/usr/bin/tar" : "/bin/tar";
}

// Runs Debian's tar with separate arguments (no shell), its output going to `output`.
Result<void, std::string> runTar(std::vector<std::string> arguments, const fs::path& output,
                                 const fs::path& errors) {
  arguments.insert(arguments.begin(), tarProgram());
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t child = 0;
  const int spawned = ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return fail(std::string("cannot run tar: ") + errorText(spawned));

  const auto deadline = std::chrono::steady_clock::now() + kToolLimit;
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (done < 0 && errno != EINTR) return fail("cannot wait for tar: " + errorText(errno));
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return fail(std::string("unpacking the update package took too long"));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::string reason = readFile(errors);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
    return fail("the update package could not be unpacked" + (reason.empty() ? "" : ": " + reason));
  }
  return {};
}

// Names in the package must stay inside the version folder.
Result<void, std::string> checkMemberNames(const std::string& listing) {
  std::istringstream lines(listing);
  std::string name;
  std::size_t count = 0;
  while (std::getline(lines, name)) {
    if (name.empty()) continue;
    ++count;
    if (name.front() == '/') return fail("the update package holds an absolute path: " + name);
    for (const fs::path& part : fs::path(name)) {
      if (part == "..") return fail("the update package holds a path leaving its folder: " + name);
    }
  }
  if (count == 0) return fail(std::string("the update package is empty"));
  return {};
}

bool inside(const fs::path& folder, const fs::path& path) {
  const fs::path relative = path.lexically_normal().lexically_relative(folder.lexically_normal());
  return !relative.empty() && *relative.begin() != "..";
}

// What was unpacked: folders, files and links that stay inside the version folder only.
Result<void, std::string> checkUnpacked(const fs::path& folder) {
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    const fs::file_status status = it->symlink_status(error);
    if (error) break;
    const fs::path relative = it->path().lexically_relative(folder);
    if (fs::is_symlink(status)) {
      const fs::path target = fs::read_symlink(it->path(), error);
      if (error) break;
      if (target.is_absolute() || !inside(folder, it->path().parent_path() / target)) {
        return fail("the update package holds a link leaving its folder: " + relative.string());
      }
    } else if (!fs::is_directory(status) && !fs::is_regular_file(status)) {
      return fail("the update package holds a special file: " + relative.string());
    }
  }
  if (error) return fail("cannot check the unpacked update: " + error.message());

  const fs::path program = folder / "bin" / kProgramName;
  const fs::file_status programStatus = fs::symlink_status(program, error);
  if (error || !fs::is_regular_file(programStatus) ||
      (programStatus.permissions() & fs::perms::owner_exec) == fs::perms::none) {
    return fail(std::string("the update package has no program at bin/") +
                std::string(kProgramName));
  }
  return {};
}

// Inside a quoted Exec argument ", `, $ and \ are escaped; the entry's string escapes then
// double every backslash, and % is doubled for the field codes.
std::string desktopExecArgument(const std::string& path) {
  std::string quoted = "\"";
  for (char c : path) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += "\\\\";
    if (c == '%') quoted += '%';
    quoted += c;
  }
  return quoted + "\"";
}

Result<void, std::string> writeDesktopEntry(const Installation& installation,
                                            const fs::path& applicationsDir) {
  std::error_code error;
  fs::create_directories(applicationsDir, error);
  if (error) return fail("cannot create " + applicationsDir.string() + ": " + error.message());
  const fs::path program = installation.root / "current" / "bin" / kProgramName;
  const std::string entry =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=Orvex Murra\n"
      "Comment=Murra Cloud\n"
      "Exec=" +
      desktopExecArgument(program.string()) +
      "\n"
      "Terminal=false\n"
      "Categories=Office;Development;\n";
  return replaceFile(applicationsDir / kDesktopEntryName, entry);
}

std::vector<std::string> ownArguments() {
  const std::string raw = readFile("/proc/self/cmdline");
  std::vector<std::string> arguments;
  std::size_t start = 0;
  while (start < raw.size()) {
    const std::size_t end = raw.find('\0', start);
    arguments.push_back(raw.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return arguments;
}

}  // namespace

Result<Installation, std::string> locateInstallation(const fs::path& program) {
  using Answer = Result<Installation, std::string>;
  std::error_code error;
  const fs::path resolved = fs::canonical(program, error);
  if (error) return fail("cannot find the running program: " + error.message());
  const fs::path bin = resolved.parent_path();
  const fs::path version = bin.parent_path();
  const fs::path versions = version.parent_path();
  const fs::path root = versions.parent_path();
  const fs::path current = root / "current";
  if (bin.filename() != "bin" || versions.filename() != "versions" ||
      !fs::is_symlink(fs::symlink_status(current, error)) ||
      fs::canonical(current, error) != version) {
    return fail(std::string(kNotPerUser));
  }
  if (::access(root.c_str(), W_OK) != 0 || ::access(versions.c_str(), W_OK) != 0) {
    return fail("the installation folder " + root.string() +
                " is not writable by this user; updates come through the system's "
                "package manager");
  }
  return Answer::ok({root, version});
}

Result<void, std::string> installPackage(const Installation& installation, std::string_view version,
                                         std::string_view package,
                                         const fs::path& applicationsDir) {
  const fs::path versions = installation.root / "versions";
  auto workFolder = makeTemporaryFolder(installation.root, ".update-");
  if (!workFolder) return fail(workFolder.error());
  const TemporaryFolder work(workFolder.value());
  const fs::path archive = work.path() / "package.tar.gz";
  const fs::path unpacked = work.path() / "unpacked";
  const fs::path errors = work.path() / "tar-errors";

  if (auto problem = writeFile(archive, package); !problem) return problem;
  const fs::path listing = work.path() / "listing";
  if (auto problem = runTar({"--list", "--gzip", "--file", archive.string()}, listing, errors);
      !problem) {
    return problem;
  }
  if (auto problem = checkMemberNames(readFile(listing)); !problem) return problem;
  std::error_code error;
  fs::create_directory(unpacked, error);
  if (error) return fail("cannot create " + unpacked.string() + ": " + error.message());
  if (auto problem = runTar({"--extract", "--gzip", "--file", archive.string(), "--directory",
                             unpacked.string(), "--no-same-owner", "--no-same-permissions"},
                            work.path() / "extract-output", errors);
      !problem) {
    return problem;
  }
  if (auto problem = checkUnpacked(unpacked); !problem) return problem;
  if (auto problem = writeDesktopEntry(installation, applicationsDir); !problem) return problem;

  const fs::path target = versions / std::string(version);
  if (target == installation.runningVersion) {
    return fail("version " + std::string(version) + " is already running");
  }
  fs::remove_all(target, error);  // a leftover of an earlier, unfinished install
  fs::rename(unpacked, target, error);
  if (error) return fail("cannot move the update into " + target.string() + ": " + error.message());

  const fs::path marker = installation.root / "superseded";
  if (auto problem = replaceFile(marker, installation.runningVersion.filename().string());
      !problem) {
    fs::remove_all(target, error);
    return problem;
  }
  if (auto problem =
          switchLink(installation.root / "current", fs::path("versions") / std::string(version));
      !problem) {
    fs::remove(marker, error);
    fs::remove_all(target, error);
    return problem;
  }
  return {};
}

std::string restartIntoCurrent(const Installation& installation) {
  const fs::path program = installation.root / "current" / "bin" / kProgramName;
  std::vector<std::string> arguments = ownArguments();
  if (arguments.empty()) arguments.emplace_back();
  arguments[0] = program.string();
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());

  const std::string reason = errorText(errno);
  const fs::path previous = fs::path("versions") / installation.runningVersion.filename();
  // Best effort: the restart failed either way, and its reason is what the person needs.
  static_cast<void>(switchLink(installation.root / "current", previous));
  std::error_code ignored;
  fs::remove(installation.root / "superseded", ignored);
  return "cannot start the installed version: " + reason;
}

void removeSuperseded(const Installation& installation) {
  const fs::path marker = installation.root / "superseded";
  std::error_code error;
  // Only the version that `current` names may clean up: an older program that has just
  // installed an update (and may still switch back) leaves everything in place.
  if (!fs::exists(marker, error) ||
      fs::canonical(installation.root / "current", error) != installation.runningVersion) {
    return;
  }
  const std::string name = readFile(marker);
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
    fs::remove(marker, error);
    return;
  }
  const fs::path oldVersion = installation.root / "versions" / name;
  if (fs::canonical(installation.root / "current", error) != fs::canonical(oldVersion, error)) {
    fs::remove_all(oldVersion, error);
  }
  fs::remove(marker, error);
}

}  // namespace murra::update
