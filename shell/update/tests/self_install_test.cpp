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
fs::path make_installation(const fs::path& root, const std::string& program_bytes) {
  const fs::path program = root / "versions" / "0.2.4" / "bin" / "orvex-murra";
  testing::write_bytes(program, program_bytes, true);
  fs::create_directory_symlink("versions/0.2.4", root / "current");
  return program;
}

std::size_t entries_in(const fs::path& folder) {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

struct PackageCase {
  const char* name;
  std::function<std::string(const fs::path& scratch)> make;
  const char* error;
};

TEST(SelfInstall, RefusesPackagesThatLeaveTheirFolderOrLackTheProgram) {
  const PackageCase cases[] = {
      {"absolute path",
       [](const fs::path& scratch) {
         testing::write_bytes(scratch / "abs" / "bin" / "orvex-murra", "#!/bin/sh\n", true);
         const fs::path archive = scratch / "abs.tar.gz";
         testing::run_program({"tar", "-czPf", archive.string(), (scratch / "abs").string()});
         return testing::read_bytes(archive);
       },
       "the update package holds an absolute path"},
      {"parent path",
       [](const fs::path& scratch) {
         testing::write_bytes(scratch / "outside", "x");
         testing::write_bytes(scratch / "dot" / "bin" / "orvex-murra", "#!/bin/sh\n", true);
         const fs::path archive = scratch / "dot.tar.gz";
         testing::run_program({"tar", "-czPf", archive.string(), "-C", (scratch / "dot").string(),
                               "bin", "../outside"});
         return testing::read_bytes(archive);
       },
       "the update package holds a path leaving its folder"},
      {"escaping link",
       [](const fs::path& scratch) {
         testing::write_bytes(scratch / "link" / "bin" / "orvex-murra", "#!/bin/sh\n", true);
         fs::create_directory_symlink("../../..", scratch / "link" / "bin" / "up");
         return testing::pack_folder(scratch / "link");
       },
       "the update package holds a link leaving its folder: bin/up"},
      {"absolute link",
       [](const fs::path& scratch) {
         testing::write_bytes(scratch / "alink" / "bin" / "orvex-murra", "#!/bin/sh\n", true);
         fs::create_symlink("/etc/passwd", scratch / "alink" / "passwd");
         return testing::pack_folder(scratch / "alink");
       },
       "the update package holds a link leaving its folder: passwd"},
      {"special file",
       [](const fs::path& scratch) {
         testing::write_bytes(scratch / "fifo" / "bin" / "orvex-murra", "#!/bin/sh\n", true);
         ::mkfifo((scratch / "fifo" / "pipe").c_str(), 0600);
         return testing::pack_folder(scratch / "fifo");
       },
       "the update package holds a special file: pipe"},
      {"no program",
       [](const fs::path& scratch) {
         testing::write_bytes(scratch / "empty" / "README", "x");
         return testing::pack_folder(scratch / "empty");
       },
       "the update package has no program at bin/orvex-murra"},
      {"program not executable",
       [](const fs::path& scratch) {
         testing::write_bytes(scratch / "plain" / "bin" / "orvex-murra", "#!/bin/sh\n");
         return testing::pack_folder(scratch / "plain");
       },
       "the update package has no program at bin/orvex-murra"},
      {"not an archive", [](const fs::path&) { return std::string("not gzip at all"); },
       "the update package could not be unpacked"},
  };
  for (const PackageCase& c : cases) {
    ScratchFolder scratch;
    const fs::path root = scratch.path() / "install";
    const fs::path program = make_installation(root, "#!/bin/sh\n");
    const auto installation = locate_installation(program);
    ASSERT_TRUE(installation) << installation.error();
    const std::string package = c.make(scratch.path());
    const Problem problem =
        install_package(installation.value(), "0.3.0", package, scratch.path() / "apps");
    ASSERT_TRUE(problem) << c.name;
    EXPECT_EQ(problem->rfind(c.error, 0), 0u) << c.name << ": " << *problem;
    EXPECT_EQ(fs::read_symlink(root / "current"), "versions/0.2.4") << c.name;
    EXPECT_EQ(entries_in(root / "versions"), 1u) << c.name;
    EXPECT_EQ(entries_in(root), 2u) << c.name;  // versions and current, no leftovers
    EXPECT_FALSE(fs::exists(scratch.path() / "outside.new")) << c.name;
  }
}

TEST(SelfInstall, LocatesOnlyPerUserInstallations) {
  ScratchFolder scratch;
  const fs::path program = make_installation(scratch.path() / "install", "#!/bin/sh\n");
  const auto found = locate_installation(program);
  ASSERT_TRUE(found) << found.error();
  EXPECT_EQ(found.value().root, fs::canonical(scratch.path() / "install"));
  EXPECT_EQ(found.value().running_version,
            fs::canonical(scratch.path() / "install" / "versions" / "0.2.4"));
  // Through the current link too.
  EXPECT_TRUE(locate_installation(scratch.path() / "install" / "current" / "bin" / "orvex-murra"));

  testing::write_bytes(scratch.path() / "usr" / "bin" / "orvex-murra", "#!/bin/sh\n", true);
  const auto system_copy = locate_installation(scratch.path() / "usr" / "bin" / "orvex-murra");
  ASSERT_FALSE(system_copy);
  EXPECT_NE(system_copy.error().find("package manager"), std::string::npos);
  EXPECT_FALSE(locate_installation(scratch.path() / "missing"));
}

TEST(SelfInstall, AnInstallationTheUserCannotWriteGoesThroughThePackageManager) {
  ScratchFolder scratch;
  const fs::path program = make_installation(scratch.path() / "install", "#!/bin/sh\n");
  fs::permissions(scratch.path(), fs::perms::owner_all | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read |
                                      fs::perms::others_exec);
  // Root may write anywhere, so the check runs as an ordinary user in a child process.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::geteuid() == 0) {
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    } else {
      fs::permissions(scratch.path() / "install", fs::perms::owner_write, fs::perm_options::remove);
    }
    const auto found = locate_installation(program);
    const bool told = !found && found.error().find(
                                    "is not writable by this user; updates come "
                                    "through the system's package manager") != std::string::npos;
    if (!told) std::fprintf(stderr, "child saw: %s\n", found ? "found" : found.error().c_str());
    ::_exit(told ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(SelfInstall, AFailedRestartSwitchesBack) {
  ScratchFolder scratch;
  const fs::path root = scratch.path() / "install";
  const auto installation = locate_installation(make_installation(root, "#!/bin/sh\n"));
  ASSERT_TRUE(installation);
  testing::write_bytes(scratch.path() / "next" / "bin" / "orvex-murra", "#!/bin/sh\n", true);
  ASSERT_EQ(install_package(installation.value(), "0.3.0",
                            testing::pack_folder(scratch.path() / "next"), scratch.path() / "apps"),
            std::nullopt);
  EXPECT_EQ(fs::read_symlink(root / "current"), "versions/0.3.0");
  // Make the exec fail for sure, so this test process is never replaced.
  fs::remove(root / "versions" / "0.3.0" / "bin" / "orvex-murra");
  const std::string error = restart_into_current(installation.value());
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
  fs::copy_file(MURRA_RESTART_PROBE, program);
  fs::create_directory_symlink("versions/0.2.4", root / "current");

  const fs::path marker = scratch.path() / "started";
  testing::write_bytes(
      scratch.path() / "next" / "bin" / "orvex-murra",
      "#!/bin/sh\nprintf '%s\\n' \"started 0.3.0\" \"$@\" > \"$MURRA_TEST_MARKER\"\n", true);
  testing::write_bytes(scratch.path() / "next" / "share" / "notes.txt", "0.3.0\n");
  fs::create_symlink("../bin/orvex-murra", scratch.path() / "next" / "share" / "program");
  const std::string package = testing::pack_folder(scratch.path() / "next");
  testing::write_bytes(scratch.path() / "next.tar.gz", package);
  const testing::TestKey build_key{fs::path(MURRA_TEST_SIGNING_DIR) / "test.pub",
                                   fs::path(MURRA_TEST_SIGNING_DIR) / "test.key", ""};
  const std::string signature = testing::sign(build_key, scratch.path() / "next.tar.gz");

  testing::LocalHttpServer server;
  Json manifest = {{"version", "0.3.0"},
                   {"notes", "Neu"},
                   {"platforms",
                    {{"linux-x86_64",
                      {{"url", server.base_url() + "/next.tar.gz"}, {"signature", signature}}}}}};
  server.set_route("/updates/linux/x86_64/0.2.4", {200, manifest.dump()});
  server.set_route("/next.tar.gz", {200, package, "application/octet-stream"});

  const fs::path applications = scratch.path() / "applications";
  const fs::path output = scratch.path() / "probe-output";
  ::setenv("MURRA_TEST_MARKER", marker.c_str(), 1);
  const std::string command = "'" + program.string() + "' '" + server.base_url() + "' '" +
                              applications.string() + "' --flag > '" + output.string() + "' 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << testing::read_bytes(output);

  EXPECT_EQ(testing::read_bytes(output), "check {\"version\":\"0.3.0\",\"notes\":\"Neu\"}\n");
  EXPECT_EQ(testing::read_bytes(marker),
            "started 0.3.0\n" + server.base_url() + "\n" + applications.string() + "\n--flag\n");
  EXPECT_EQ(fs::read_symlink(root / "current"), "versions/0.3.0");
  EXPECT_TRUE(fs::is_symlink(root / "versions" / "0.3.0" / "share" / "program"));
  // The replaced version stays until the new program has started and cleans up.
  EXPECT_TRUE(fs::exists(program));
  EXPECT_EQ(testing::read_bytes(root / "superseded"), "0.2.4");
  const std::string entry = testing::read_bytes(applications / "de.orvex.murra.desktop");
  EXPECT_NE(entry.find("Exec=\"" +
                       (fs::canonical(root) / "current" / "bin" / "orvex-murra").string() + "\""),
            std::string::npos)
      << entry;
  EXPECT_EQ(entries_in(root), 3u);  // versions, current, superseded: no work folder left

  // The replaced program itself never cleans up: it may still have to switch back.
  UpdateSettings replaced;
  replaced.program_path = program;
  remove_superseded_version(replaced);
  EXPECT_TRUE(fs::exists(program));

  UpdateSettings started;
  started.program_path = root / "current" / "bin" / "orvex-murra";
  remove_superseded_version(started);
  EXPECT_FALSE(fs::exists(root / "versions" / "0.2.4"));
  EXPECT_TRUE(fs::exists(root / "versions" / "0.3.0"));
  EXPECT_FALSE(fs::exists(root / "superseded"));

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].target, "/next.tar.gz");
  EXPECT_EQ(requests[1].headers.at("accept"), "application/octet-stream");
}

}  // namespace
}  // namespace murra::update
