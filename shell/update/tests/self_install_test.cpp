// Installing into a temporary per-user installation: unpacking checks, the link switch, the
// restart into the new program and the removal of the replaced version.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "local_http_server.h"
#include "self_install.h"
#include "test_files.h"
#include "update_commands.h"

namespace murra::update {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;

// root/versions/0.2.4/bin/orvex-murra with root/current linking to its folder.
fs::path makeInstallation(const fs::path& root, const std::string& programBytes) {
  // Builds the layout locateInstallation accepts. The current link target is relative, which is
  // why the tests compare read_symlink with "versions/0.2.4".
  const fs::path program = root / "versions" / "0.2.4" / "bin" / "orvex-murra";
  testing::writeBytes(program, programBytes, true);
  fs::create_directory_symlink("versions/0.2.4", root / "current");
  return program;
}

std::size_t entriesIn(const fs::path& folder) {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// name labels failures, make builds the package bytes inside the scratch folder, and error is the
// text the refusal must start with.
struct PackageCase {
  const char* name;
  std::function<std::string(const fs::path& scratch)> make;
  const char* error;
};

TEST(SelfInstall, RefusesPackagesThatLeaveTheirFolderOrLackTheProgram) {
  const PackageCase cases[] = {
      {"absolute path",
       [](const fs::path& scratch) {
         testing::writeBytes(scratch / "abs" / "bin" / "orvex-murra", "#!/bin/sh\n", true);
         const fs::path archive = scratch / "abs.tar.gz";
         // -P keeps the leading '/' on member names, so the archive holds an absolute path.
         testing::runProgram({"tar", "-czPf", archive.string(), (scratch / "abs").string()});
         return testing::readBytes(archive);
       },
       "the update package holds an absolute path"},
      {"parent path",
       [](const fs::path& scratch) {
         testing::writeBytes(scratch / "outside", "x");
         testing::writeBytes(scratch / "dot" / "bin" / "orvex-murra", "#!/bin/sh\n", true);
         const fs::path archive = scratch / "dot.tar.gz";
         // -P also keeps "../outside", so one member names a file beside the folder being
         // unpacked.
         testing::runProgram({"tar", "-czPf", archive.string(), "-C", (scratch / "dot").string(),
                              "bin", "../outside"});
         return testing::readBytes(archive);
       },
       "the update package holds a path leaving its folder"},
      {"escaping link",
       [](const fs::path& scratch) {
         testing::writeBytes(scratch / "link" / "bin" / "orvex-murra", "#!/bin/sh\n", true);
         // From bin/up, "../../.." climbs past the root of the package folder.
         fs::create_directory_symlink("../../..", scratch / "link" / "bin" / "up");
         return testing::packFolder(scratch / "link");
       },
       "the update package holds a link leaving its folder: bin/up"},
      {"absolute link",
       [](const fs::path& scratch) {
         testing::writeBytes(scratch / "alink" / "bin" / "orvex-murra", "#!/bin/sh\n", true);
         // An absolute link target counts as leaving the folder even though it names an existing
         // file.
         fs::create_symlink("/etc/passwd", scratch / "alink" / "passwd");
         return testing::packFolder(scratch / "alink");
       },
       "the update package holds a link leaving its folder: passwd"},
      {"special file",
       [](const fs::path& scratch) {
         testing::writeBytes(scratch / "fifo" / "bin" / "orvex-murra", "#!/bin/sh\n", true);
         ::mkfifo((scratch / "fifo" / "pipe").c_str(), 0600);
         return testing::packFolder(scratch / "fifo");
       },
       "the update package holds a special file: pipe"},
      {"no program",
       [](const fs::path& scratch) {
         testing::writeBytes(scratch / "empty" / "README", "x");
         return testing::packFolder(scratch / "empty");
       },
       "the update package has no program at bin/orvex-murra"},
      {"program not executable",
       [](const fs::path& scratch) {
         // Without the executable bits the program counts as absent, giving the same message as a
         // missing file.
         testing::writeBytes(scratch / "plain" / "bin" / "orvex-murra", "#!/bin/sh\n");
         return testing::packFolder(scratch / "plain");
       },
       "the update package has no program at bin/orvex-murra"},
      {"not an archive", [](const fs::path&) { return std::string("not gzip at all"); },
       "the update package could not be unpacked"},
  };
  for (const PackageCase& c : cases) {
    // Each case gets a new scratch folder and installation, so one case's leftovers cannot affect
    // the next.
    ScratchFolder scratch;
    const fs::path root = scratch.path() / "install";
    const fs::path program = makeInstallation(root, "#!/bin/sh\n");
    const auto installation = locateInstallation(program);
    ASSERT_TRUE(installation) << installation.error();
    const std::string package = c.make(scratch.path());
    const auto installed =
        installPackage(installation.value(), "0.3.0", package, scratch.path() / "apps");
    ASSERT_FALSE(installed) << c.name;
    // rfind(prefix, 0) == 0 checks that the message starts with the expected text; detail may
    // follow it.
    EXPECT_EQ(installed.error().rfind(c.error, 0), 0u) << c.name << ": " << installed.error();
    EXPECT_EQ(fs::read_symlink(root / "current"), "versions/0.2.4") << c.name;
    EXPECT_EQ(entriesIn(root / "versions"), 1u) << c.name;
    // Exactly two root entries shows that the failed install left no work folder, no superseded
    // record and no new version.
    EXPECT_EQ(entriesIn(root), 2u) << c.name;  // versions and current, no leftovers
    EXPECT_FALSE(fs::exists(scratch.path() / "outside.new")) << c.name;
  }
}

TEST(SelfInstall, LocatesOnlyPerUserInstallations) {
  ScratchFolder scratch;
  const fs::path program = makeInstallation(scratch.path() / "install", "#!/bin/sh\n");
  const auto found = locateInstallation(program);
  ASSERT_TRUE(found) << found.error();
  EXPECT_EQ(found.value().root, fs::canonical(scratch.path() / "install"));
  EXPECT_EQ(found.value().runningVersion,
            fs::canonical(scratch.path() / "install" / "versions" / "0.2.4"));
  // Through the current link too.
  EXPECT_TRUE(locateInstallation(scratch.path() / "install" / "current" / "bin" / "orvex-murra"));

  // A program outside a versions/<v>/bin layout is refused with a pointer to the package manager,
  // and a missing path is refused too.
  testing::writeBytes(scratch.path() / "usr" / "bin" / "orvex-murra", "#!/bin/sh\n", true);
  const auto systemCopy = locateInstallation(scratch.path() / "usr" / "bin" / "orvex-murra");
  ASSERT_FALSE(systemCopy);
  EXPECT_NE(systemCopy.error().find("package manager"), std::string::npos);
  EXPECT_FALSE(locateInstallation(scratch.path() / "missing"));
}

TEST(SelfInstall, AnInstallationTheUserCannotWriteGoesThroughThePackageManager) {
  ScratchFolder scratch;
  const fs::path program = makeInstallation(scratch.path() / "install", "#!/bin/sh\n");
  // Mode 0755 on the scratch folder lets an unprivileged uid in the child still reach the
  // installation through it.
  fs::permissions(scratch.path(), fs::perms::owner_all | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read |
                                      fs::perms::others_exec);
  // Root may write anywhere, so the check runs as an ordinary user in a child process.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Run as root, the child drops to uid and gid 65534 so that write checks apply; otherwise it
    // removes the owner write bit from the installation root. setgid comes first because after
    // setuid the process can no longer change its group.
    if (::geteuid() == 0) {
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    } else {
      fs::permissions(scratch.path() / "install", fs::perms::owner_write, fs::perm_options::remove);
    }
    const auto found = locateInstallation(program);
    const bool told = !found && found.error().find(
                                    "is not writable by this user; updates come "
                                    "through the system's package manager") != std::string::npos;
    // The parent sees only the exit code, so the child prints what it got to stderr.
    if (!told) std::fprintf(stderr, "child saw: %s\n", found ? "found" : found.error().c_str());
    ::_exit(told ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child killed by a signal fails here rather than being read as an exit code.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(SelfInstall, AFailedRestartSwitchesBack) {
  ScratchFolder scratch;
  const fs::path root = scratch.path() / "install";
  const auto installation = locateInstallation(makeInstallation(root, "#!/bin/sh\n"));
  ASSERT_TRUE(installation);
  testing::writeBytes(scratch.path() / "next" / "bin" / "orvex-murra", "#!/bin/sh\n", true);
  // installPackage switches current to the new version before it returns.
  ASSERT_TRUE(installPackage(installation.value(), "0.3.0",
                             testing::packFolder(scratch.path() / "next"),
                             scratch.path() / "apps"));
  EXPECT_EQ(fs::read_symlink(root / "current"), "versions/0.3.0");
  // Make the exec fail for sure, so this test process is never replaced.
  fs::remove(root / "versions" / "0.3.0" / "bin" / "orvex-murra");
  // restartIntoCurrent returns only because the exec failed. It must point current back at the
  // running version and leave no superseded record.
  const std::string error = restartIntoCurrent(installation.value());
  EXPECT_EQ(error.rfind("cannot start the installed version", 0), 0u) << error;
  EXPECT_EQ(fs::read_symlink(root / "current"), "versions/0.2.4");
  EXPECT_FALSE(fs::exists(root / "superseded"));
}

// The whole path in separate processes: a program in a per-user installation checks the
// local server, downloads a signed package, swaps the link and execs the new program.
TEST(SelfInstall, InstallsSwapsAndRestartsIntoTheNewProgram) {
  ScratchFolder scratch;
  const fs::path root = scratch.path() / "install";
  // The running version is the test variant of the program, compiled with the test key.
  const fs::path program = root / "versions" / "0.2.4" / "bin" / "orvex-murra";
  fs::create_directories(program.parent_path());
  // The restart probe checks, installs and execs, so it must run as its own process from inside
  // the installation.
  fs::copy_file(MURRA_RESTART_PROBE, program);
  fs::create_directory_symlink("versions/0.2.4", root / "current");

  const fs::path marker = scratch.path() / "started";
  // The new program is a script that writes "started 0.3.0" and then each of its arguments, one
  // per line, to the marker file. This shows which arguments the exec passed on.
  testing::writeBytes(
      scratch.path() / "next" / "bin" / "orvex-murra",
      "#!/bin/sh\nprintf '%s\\n' \"started 0.3.0\" \"$@\" > \"$MURRA_TEST_MARKER\"\n", true);
  testing::writeBytes(scratch.path() / "next" / "share" / "notes.txt", "0.3.0\n");
  // A relative link that stays inside the package must survive unpacking as a link.
  fs::create_symlink("../bin/orvex-murra", scratch.path() / "next" / "share" / "program");
  const std::string package = testing::packFolder(scratch.path() / "next");
  testing::writeBytes(scratch.path() / "next.tar.gz", package);
  // The third field, the base64 setting, stays empty because release() uses only the secret file.
  const testing::TestKey buildKey{fs::path(MURRA_TEST_SIGNING_DIR) / "test.pub",
                                  fs::path(MURRA_TEST_SIGNING_DIR) / "test.key", ""};
  const std::string signature = testing::release(buildKey, scratch.path() / "next.tar.gz", "0.3.0");

  testing::LocalHttpServer server;
  Json manifest = {
      {"version", "0.3.0"},
      {"notes", "Neu"},
      {"platforms",
       {{"linux-x86_64", {{"url", server.baseUrl() + "/next.tar.gz"}, {"signature", signature}}}}}};
  // The manifest route names the running version 0.2.4, the version the probe's compiled settings
  // report.
  server.setRoute("/updates/linux/x86_64/0.2.4", {200, manifest.dump()});
  server.setRoute("/next.tar.gz", {200, package, "application/octet-stream"});

  const fs::path applications = scratch.path() / "applications";
  const fs::path output = scratch.path() / "probe-output";
  ::setenv("MURRA_TEST_MARKER", marker.c_str(), 1);
  // Every argument is single-quoted for the shell, and both stdout and stderr go to the output
  // file checked below.
  const std::string command = "'" + program.string() + "' '" + server.baseUrl() + "' '" +
                              applications.string() + "' --flag > '" + output.string() + "' 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  // The probe's own main returns 2, 3 or 4, so a 0 status can only come from the exec'd script.
  EXPECT_EQ(WEXITSTATUS(status), 0) << testing::readBytes(output);

  // Only the check line appears: the install line would print after install() returned, but exec
  // replaced the process first.
  EXPECT_EQ(testing::readBytes(output), "check {\"version\":\"0.3.0\",\"notes\":\"Neu\"}\n");
  // The script received the probe's three arguments in their original order.
  EXPECT_EQ(testing::readBytes(marker),
            "started 0.3.0\n" + server.baseUrl() + "\n" + applications.string() + "\n--flag\n");
  EXPECT_EQ(fs::read_symlink(root / "current"), "versions/0.3.0");
  EXPECT_TRUE(fs::is_symlink(root / "versions" / "0.3.0" / "share" / "program"));
  // The replaced version stays until the new program has started and cleans up.
  EXPECT_TRUE(fs::exists(program));
  // superseded holds the name of the replaced version folder.
  EXPECT_EQ(testing::readBytes(root / "superseded"), "0.2.4");
  const std::string entry = testing::readBytes(applications / "de.orvex.murra.desktop");
  // The desktop entry starts the program through the current link under the canonical root,
  // quoted, so later switches need no new entry.
  EXPECT_NE(entry.find("Exec=\"" +
                       (fs::canonical(root) / "current" / "bin" / "orvex-murra").string() + "\""),
            std::string::npos)
      << entry;
  EXPECT_EQ(entriesIn(root), 3u);  // versions, current, superseded: no work folder left

  // The replaced program itself never cleans up: it may still have to switch back.
  UpdateSettings replaced;
  // This path lies under versions/0.2.4, not under the current version, so nothing may be removed.
  replaced.programPath = program;
  removeSupersededVersion(replaced);
  EXPECT_TRUE(fs::exists(program));

  UpdateSettings started;
  // A path through current resolves to 0.3.0, so the superseded folder and its record are removed.
  started.programPath = root / "current" / "bin" / "orvex-murra";
  removeSupersededVersion(started);
  EXPECT_FALSE(fs::exists(root / "versions" / "0.2.4"));
  EXPECT_TRUE(fs::exists(root / "versions" / "0.3.0"));
  EXPECT_FALSE(fs::exists(root / "superseded"));

  const auto requests = server.requests();
  // One manifest request and one package download.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].target, "/next.tar.gz");
  EXPECT_EQ(requests[1].headers.at("accept"), "application/octet-stream");
}

}  // namespace
}  // namespace murra::update
