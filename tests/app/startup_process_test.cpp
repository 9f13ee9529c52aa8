// The program started as a real process (standard input and output are
// pipes): the configuration file's failure paths with their exact texts and
// exit codes, and the start-up paths up to the connection.
#include "tests/support/process.h"
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>

namespace {

using testsupport::ProcessResult;
using testsupport::TempDir;

// » and « as the terminal shows them.
const std::string L = "\u00bb";
const std::string R = "\u00ab";

struct ProgramRun {
  TempDir Dir;
  std::string Program;
  ProgramRun() : Program(testsupport::CopyProgramTo(Dir.Path())) {}
  std::string Cfg() const { return Dir.Path() + "/dov.cfg"; }
  void WriteCfg(const std::string& content, mode_t mode = 0600) const {
    Dir.WriteFile("dov.cfg", content);
    chmod(Cfg().c_str(), mode);
  }
  ProcessResult Start(std::map<std::string, std::optional<std::string>> env = {}) const {
    // Nothing of the caller's environment may reach the connection.
    for (const char* v : {"MYSQL_PWD", "MYSQL_HOST", "MYSQL_TCP_PORT", "MYSQL_UNIX_PORT"}) {
      env.emplace(v, std::nullopt);
    }
    // Run from another folder: the file is found beside the program.
    return testsupport::RunProcess({Program}, env, "", "/", 60);
  }
};

TEST(StartupProcess, MissingFileEndsWithTheSystemsMessage) {
  ProgramRun run;
  ProcessResult r = run.Start();
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Out, "reading " + L + run.Cfg() + R + "\n" +
                       "cannot open " + L + run.Cfg() + R + "\n" +
                       "No such file or directory\n");
}

// The program's path is shown as the file system spells it; a byte that is
// not UTF-8 shows as the placeholder.
TEST(StartupProcess, PathsAreShownAsTheyAre) {
  TempDir dir;
  const struct {
    std::string Name, Shown;
  } cases[] = {
      {"d\xc3\xb6r-\xd0\xb8\xd0\xb2\xd0\xb0\xd0\xbd", "d\xc3\xb6r-\xd0\xb8\xd0\xb2\xd0\xb0\xd0\xbd"},
      {"d\xf6r", "d\xef\xbf\xbdr"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Shown);
    std::string folder = dir.Path() + "/" + c.Name;
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    std::string program = testsupport::CopyProgramTo(folder);
    ProcessResult r = testsupport::RunProcess({program}, {}, "", "/", 60);
    std::string shown = L + dir.Path() + "/" + c.Shown + "/dov.cfg" + R;
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Out, "reading " + shown + "\n" + "cannot open " + shown + "\n" + "No such file or directory\n");
  }
}

TEST(StartupProcess, FolderInPlaceOfTheFileCannotBeOpened) {
  ProgramRun run;
  ASSERT_EQ(mkdir(run.Cfg().c_str(), 0755), 0);
  ProcessResult r = run.Start();
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Out, "reading " + L + run.Cfg() + R + "\n" +
                       "cannot open " + L + run.Cfg() + R + "\n" +
                       "Is a directory\n");
}

// Only a regular file of at most 1 MB is read: a device or a FIFO in its
// place is refused at once (nothing waits for a writer), a larger file is
// refused with the system's text for it.
TEST(StartupProcess, OnlyARegularFileOfAtMostOneMegabyteIsRead) {
  const struct {
    const char* Name;
    std::function<void(const std::string& path)> Make;
    const char* Problem;
  } cases[] = {
      {"symbolic link to /dev/zero",
       [](const std::string& path) { ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0); },
       "not a regular file"},
      {"FIFO", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
       "not a regular file"},
      {"2 MB of blank lines",
       [](const std::string& path) {
         std::ofstream(path) << std::string(2 * 1024 * 1024, '\n');
         chmod(path.c_str(), 0600);
       },
       "File too large"},
      {"1 MB and one byte",
       [](const std::string& path) {
         std::ofstream(path) << std::string(1024 * 1024 + 1, '\n');
         chmod(path.c_str(), 0600);
       },
       "File too large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ProgramRun run;
    c.Make(run.Cfg());
    ProcessResult r = run.Start();
    EXPECT_FALSE(r.TimedOut);
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Out, "reading " + L + run.Cfg() + R + "\n" + "cannot open " + L + run.Cfg() + R +
                         "\n" + c.Problem + "\n");
  }
  // A file of exactly 1 MB is read whole: its last line counts.
  ProgramRun run;
  std::string content = std::string(1024 * 1024 - 17, '\n') + "MYHOST 127.0.0.2\n";
  ASSERT_EQ(content.size(), 1024u * 1024u);
  run.WriteCfg(content);
  ProcessResult r = run.Start({{"MYSQL_TCP_PORT", "1"}});
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_NE(r.Out.find("connecting to mysqld at " + L + "127.0.0.2" + R + "\n"), std::string::npos)
      << r.Out;
}

TEST(StartupProcess, WrongColourStopsReadingAndEnds) {
  const struct {
    const char* Line;
    const char* Upper;
  } cases[] = {
      {"colorhelp 0x2F ; hex the C way", "COLORHELP 0X2F"},
      {"COLORHELP 256", "COLORHELP 256"},
      {"COLORHELP -1", "COLORHELP -1"},
      {"ColorError red", "COLORERROR RED"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Line);
    ProgramRun run;
    run.WriteCfg(std::string("; first line\nMYHOST 127.0.0.2\n") + c.Line +
                 "\nFOO never read\n");
    ProcessResult r = run.Start();
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Out, "reading " + L + run.Cfg() + R + "\n" +
                         "Unknown or wrong token line 3 in file " + L + "dov.cfg" + R + "\n" +
                         c.Upper + "\n" + "terminating\n");
  }
}

// An unknown line is reported and skipped (the wait for a key returns at once
// without a terminal); reading goes on, and the program goes on to connect.
TEST(StartupProcess, UnknownTokensAreReportedAndReadingGoesOn) {
  ProgramRun run;
  run.WriteCfg("MYUSER\n  Foo Bar ; comment\nMYUSER\tx\nMYHOST 127.0.0.2\nmyuser dov\n");
  ProcessResult r = run.Start();
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Out, "reading " + L + run.Cfg() + R + "\n" +
                       "Unknown token: " + L + "MYUSER" + R + " in file " + L + "dov.cfg" + R +
                       " line 1\n" +
                       "Unknown token: " + L + "Foo Bar" + R + " in file " + L + "dov.cfg" + R +
                       " line 2\n" +
                       // A tab is a control character: the screen shows the placeholder.
                       "Unknown token: " + L + "MYUSER\ufffdx" + R + " in file " + L + "dov.cfg" + R +
                       " line 3\n" +
                       "connecting to mysqld at " + L + "127.0.0.2" + R + "\n" +
                       "Unable to open MySQL session.\n");
}

TEST(StartupProcess, FileOthersCanReadIsWarnedAbout) {
  for (mode_t mode : {0644, 0604, 0620, 0600, 0400}) {
    SCOPED_TRACE(mode);
    ProgramRun run;
    run.WriteCfg("MYHOST 127.0.0.2\n", mode);
    ProcessResult r = run.Start();
    char octal[8];
    snprintf(octal, sizeof octal, "%04o", mode);
    std::string warning = "warning: " + L + run.Cfg() + R +
                          " holds the login password and other users can access it (mode " +
                          octal + "); chmod 600 it\n";
    bool expected = (mode & 077) != 0;
    EXPECT_EQ(r.Out.find(warning) != std::string::npos, expected) << r.Out;
    EXPECT_EQ(r.ExitCode, 0);
  }
}

TEST(StartupProcess, UnreachableHostGivesTwoLinesAndExitCodeZero) {
  ProgramRun run;
  run.WriteCfg("MYHOST 127.0.0.2\nMYUSER dov\n");
  ProcessResult r = run.Start({{"MYSQL_TCP_PORT", "1"}});
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Out, "reading " + L + run.Cfg() + R + "\n" +
                       "connecting to mysqld at " + L + "127.0.0.2" + R + "\n" +
                       "Unable to open MySQL session.\n");
}

// An empty host is shown empty and reaches the server's local socket; the
// accounts are loaded. The main list then waits for a key; standard input is
// an empty pipe here, and its end ends the program with exit code 1.
TEST(StartupProcess, EmptyHostUsesTheLocalSocketAndLoadsTheAccounts) {
  const testsupport::Sandbox& server = testsupport::LegacyServer();
  ProgramRun run;
  run.WriteCfg("; no host: the local socket\nMYUSER dov\nMYPASSWORD\n");
  size_t logBefore = testsupport::GeneralLog(server).size();
  ProcessResult r = run.Start({{"MYSQL_UNIX_PORT", server.Socket}});
  EXPECT_EQ(r.ExitCode, 1) << r.Out << r.Err;
  EXPECT_EQ(r.Out.substr(0, r.Out.find("connecting to db")),
            "reading " + L + run.Cfg() + R + "\n" + "connecting to mysqld at " + L + R + "\n");
  EXPECT_NE(r.Out.find("connecting to db " + L + "mysql" + R + "\n"), std::string::npos);
  std::string log = testsupport::GeneralLog(server).substr(logBefore);
  EXPECT_NE(log.find("Connect\tdov@localhost on  using Socket"), std::string::npos) << log;
  EXPECT_NE(log.find("Init DB\tmysql"), std::string::npos) << log;
  EXPECT_NE(log.find("Query\tselect * from user order by user,host limit 1000"), std::string::npos)
      << log;
}

// A server error raised while the program runs ends it with the exception's
// class and message and exit code 1.
TEST(StartupProcess, ServerErrorEndsWithClassAndMessage) {
  const testsupport::Sandbox& server = testsupport::ModernServer();
  testsupport::RunSql(server,
                      "drop user if exists 'nouser'@'127.0.0.1';"
                      "create user 'nouser'@'127.0.0.1' identified via mysql_native_password "
                      "using ''");
  ProgramRun run;
  run.WriteCfg("MYHOST 127.0.0.1\nMYUSER nouser\n");
  ProcessResult r = run.Start({{"MYSQL_TCP_PORT", std::to_string(server.Port)}});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_NE(r.Out.find("connecting to db " + L + "mysql" + R + "\n"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("EMySQL: MySQL:1044 Access denied for user 'nouser'@'127.0.0.1' to "
                       "database 'mysql'\n"),
            std::string::npos)
      << r.Out;
  testsupport::RunSql(server, "drop user 'nouser'@'127.0.0.1'");
}

}  // namespace
