// The program started as a real process (standard input and output are
// pipes): the command line, where the configuration file is found, its
// failure paths with their exact texts and exit codes, and the start-up
// paths up to the connection.
#include "app/command_line.h"
#include "tests/support/process.h"
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

using testsupport::ProcessResult;
using testsupport::TempDir;

// » and « as the terminal shows them.
const std::string L = "\u00bb";
const std::string R = "\u00ab";

using Env = std::map<std::string, std::optional<std::string>>;

// The user's configuration folders point into an empty folder, and nothing
// of the caller's environment may reach the connection.
Env Hermetic(const TempDir& home, Env env = {}) {
  env.emplace("HOME", home.Path());
  env.emplace("XDG_CONFIG_HOME", std::nullopt);
  for (const char* v : {"MYSQL_PWD", "MYSQL_HOST", "MYSQL_TCP_PORT", "MYSQL_UNIX_PORT"}) {
    env.emplace(v, std::nullopt);
  }
  return env;
}

struct ProgramRun {
  TempDir Dir;
  TempDir Home;
  std::string Program;
  ProgramRun() : Program(testsupport::CopyProgramTo(Dir.Path())) {}
  std::string Cfg() const { return Dir.Path() + "/dov.cfg"; }
  void WriteCfg(const std::string& content, mode_t mode = 0600) const {
    Dir.WriteFile("dov.cfg", content);
    chmod(Cfg().c_str(), mode);
  }
  ProcessResult Start(Env env = {}, std::vector<std::string> args = {}) const {
    args.insert(args.begin(), Program);
    // Run from another folder: the file is found beside the program.
    return testsupport::RunProcess(args, Hermetic(Home, env), "", "/", 60);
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
    ProcessResult r = testsupport::RunProcess({program}, Hermetic(dir), "", "/", 60);
    std::string shown = L + dir.Path() + "/" + c.Shown + "/dov.cfg" + R;
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Out, "reading " + shown + "\n" + "cannot open " + shown + "\n" + "No such file or directory\n");
  }
}

// --help and --version answer without a terminal and without a dov.cfg; a
// wrong command line is refused with the usage line, exit code 2; nothing
// else is written.
TEST(CommandLineProcess, HelpVersionAndWrongArguments) {
  ProgramRun run;  // no dov.cfg anywhere
  const struct {
    std::vector<std::string> Args;
    int ExitCode;
    std::string Out, Err;
  } cases[] = {
      {{"--version"}, 0, app::VersionText(), ""},
      {{"-V"}, 0, app::VersionText(), ""},
      {{"--bogus"}, 2, "", "dov: unknown argument " + L + "--bogus" + R + "\n" + app::UsageText()},
      {{"-c"}, 2, "", "dov: option -c needs a file name\n" + app::UsageText()},
      {{"extra"}, 2, "", "dov: unknown argument " + L + "extra" + R + "\n" + app::UsageText()},
      // An escape sequence in the argument reaches no terminal.
      {{"\x1b[2J"}, 2, "",
       "dov: unknown argument " + L + "\uFFFD[2J" + R + "\n" + app::UsageText()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args[0]);
    ProcessResult r = run.Start({}, c.Args);
    EXPECT_EQ(r.ExitCode, c.ExitCode);
    EXPECT_EQ(r.Out, c.Out);
    EXPECT_EQ(r.Err, c.Err);
  }
  for (const char* help : {"--help", "-h"}) {
    ProcessResult r = run.Start({}, {help});
    EXPECT_EQ(r.ExitCode, 0) << help;
    EXPECT_EQ(r.Out.rfind(app::UsageText() + "\n", 0), 0u) << r.Out;
    EXPECT_NE(r.Out.find("Exit codes:"), std::string::npos) << r.Out;
    EXPECT_EQ(r.Err, "");
  }
}

// -c names the file: the "reading" line shows the path as given, the
// messages about its lines the file's own name; a dov.cfg beside the
// program is not read then.
TEST(CommandLineProcess, ConfigOptionNamesTheFile) {
  ProgramRun run;
  run.WriteCfg("COLORHELP 300\n");  // would end the program, were it read
  TempDir other;
  std::string path = other.WriteFile("site.cfg", "MYHOST 127.0.0.2\nFOO\nCOLORERROR 999\n");
  chmod(path.c_str(), 0600);
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"-c", path}, {"--config", path}, {"--config=" + path}}) {
    SCOPED_TRACE(args[0]);
    ProcessResult r = run.Start({}, args);
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Out, "reading " + L + path + R + "\n" +
                         "Unknown token: " + L + "FOO" + R + " in file " + L + "site.cfg" + R + " line 2\n" +
                         "Unknown or wrong token line 3 in file " + L + "site.cfg" + R + "\n" +
                         "COLORERROR 999\n" + "terminating\n");
  }
  // A relative path is taken from the current folder and shown as given.
  ProcessResult r = testsupport::RunProcess({run.Program, "-c", "missing.cfg"}, Hermetic(run.Home), "", other.Path(), 60);
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Out, "reading " + L + "missing.cfg" + R + "\n" + "cannot open " + L + "missing.cfg" + R + "\n" +
                       "No such file or directory\n");
}

// Without -c, dov.cfg is read from the first place that has one: beside the
// program, the user's folder ($XDG_CONFIG_HOME/dov, else ~/.config/dov), the
// system's folder. The program here is a test build of dov whose system
// folder lies in the build tree instead of /etc/dov.
TEST(CommandLineProcess, ConfigurationIsFoundInTheFirstPlaceThatHasIt) {
  const std::string systemDir = DOV_TEST_SYSTEM_CONFIG_DIR;
  std::filesystem::remove_all(systemDir);
  TempDir dir, xdg, home;
  std::string program = dir.Path() + "/dov";
  std::filesystem::copy_file(DOV_SYSTEM_FOLDER_TEST_BINARY, program);
  chmod(program.c_str(), 0755);
  const std::string beside = dir.Path() + "/dov.cfg";
  const std::string inXdg = xdg.Path() + "/dov/dov.cfg";
  const std::string inHome = home.Path() + "/.config/dov/dov.cfg";
  const std::string inSystem = systemDir + "/dov.cfg";
  auto put = [](const std::string& file) {
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr) << file;
    std::fputs("MYHOST 127.0.0.2\n", f);
    std::fclose(f);
    chmod(file.c_str(), 0600);
  };
  auto reads = [&](bool withXdg) {
    Env env = {{"HOME", home.Path()}, {"MYSQL_TCP_PORT", "1"}};
    env["XDG_CONFIG_HOME"] = withXdg ? std::optional<std::string>(xdg.Path()) : std::nullopt;
    ProcessResult r = testsupport::RunProcess({program}, Hermetic(home, env), "", "/", 60);
    std::string first = r.Out.substr(0, r.Out.find('\n'));
    return first.substr(std::string("reading " + L).size(), first.size() - std::string("reading " + L + R).size());
  };
  EXPECT_EQ(reads(true), beside) << "none there: the place beside the program is named";
  put(inSystem);
  EXPECT_EQ(reads(true), inSystem);
  put(inHome);
  EXPECT_EQ(reads(false), inHome);
  EXPECT_EQ(reads(true), inSystem) << "with XDG_CONFIG_HOME set, ~/.config is not looked at";
  put(inXdg);
  EXPECT_EQ(reads(true), inXdg);
  put(beside);
  EXPECT_EQ(reads(true), beside);
  std::filesystem::remove_all(systemDir);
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
  // Nothing answers there: the login fails (exit code 1) after the line.
  ProcessResult r = run.Start({{"MYSQL_TCP_PORT", "1"}});
  EXPECT_EQ(r.ExitCode, 1);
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

// The reason a connection to 127.0.0.2 fails: nothing listens there.
const std::string kRefused = "MySQL:2003:Can't connect to MySQL server on 127.0.0.2 (111)\n";

// An unknown line is reported and skipped (the wait for a key returns at once
// without a terminal); reading goes on, and the program goes on to connect.
TEST(StartupProcess, UnknownTokensAreReportedAndReadingGoesOn) {
  ProgramRun run;
  run.WriteCfg("MYUSER\n  Foo Bar ; comment\nMYUSER\tx\nMYHOST 127.0.0.2\nmyuser dov\n");
  ProcessResult r = run.Start();
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Out, "reading " + L + run.Cfg() + R + "\n" +
                       "Unknown token: " + L + "MYUSER" + R + " in file " + L + "dov.cfg" + R +
                       " line 1\n" +
                       "Unknown token: " + L + "Foo Bar" + R + " in file " + L + "dov.cfg" + R +
                       " line 2\n" +
                       // A tab is a control character: the screen shows the placeholder.
                       "Unknown token: " + L + "MYUSER\ufffdx" + R + " in file " + L + "dov.cfg" + R +
                       " line 3\n" +
                       "connecting to mysqld at " + L + "127.0.0.2" + R + "\n" +
                       "Unable to open MySQL session.\n" + kRefused);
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
    EXPECT_EQ(r.ExitCode, 1);
  }
}

TEST(StartupProcess, UnreachableHostSaysWhyAndEndsWithExitCodeOne) {
  ProgramRun run;
  run.WriteCfg("MYHOST 127.0.0.2\nMYUSER dov\n");
  ProcessResult r = run.Start({{"MYSQL_TCP_PORT", "1"}});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Out, "reading " + L + run.Cfg() + R + "\n" +
                       "connecting to mysqld at " + L + "127.0.0.2" + R + "\n" +
                       "Unable to open MySQL session.\n" + kRefused);
}

// MYPORT comes before MYSQL_TCP_PORT, MYSOCKET before MYSQL_UNIX_PORT.
TEST(StartupProcess, PortAndSocketOfTheConfigurationComeFirst) {
  const testsupport::Sandbox& server = testsupport::ModernServer();
  struct Case {
    const char* name;
    std::string cfg;
  } cases[] = {
      {"port", "MYHOST 127.0.0.1\nMYUSER dov\nMYPORT " + std::to_string(server.Port) + "\n"},
      {"socket", "MYHOST localhost\nMYUSER dov\nMYSOCKET " + server.Socket + "\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ProgramRun run;
    run.WriteCfg(k.cfg);
    ProcessResult r = run.Start({{"MYSQL_TCP_PORT", "1"}, {"MYSQL_UNIX_PORT", "/nonexistent/socket"}});
    EXPECT_NE(r.Out.find("connecting to db " + L + "mysql" + R + "\n"), std::string::npos) << r.Out;
  }
}

// A password login, and one the server refuses: its number and text reach
// the operator, the password itself appears nowhere.
TEST(StartupProcess, PasswordLoginsAndARefusalThatSaysWhy) {
  const std::string password = "Pa55-w0rd_of-dov";
  for (const testsupport::Sandbox* server :
       {&testsupport::ModernServer(), &testsupport::MariaDB11Server()}) {
    testsupport::RunSql(*server,
                        "drop user if exists 'dov_pw'@'127.0.0.1', 'dov_pw'@'localhost';"
                        "create user 'dov_pw'@'127.0.0.1' identified by '" + password + "';"
                        "create user 'dov_pw'@'localhost' identified by '" + password + "';"
                        "grant select on mysql.* to 'dov_pw'@'127.0.0.1';"
                        "grant select on mysql.* to 'dov_pw'@'localhost'");
    struct Way {
      const char* name;
      std::string cfg;
      std::string host;  // as the server names the client
    } ways[] = {
        {"TCP", "MYHOST 127.0.0.1\nMYPORT " + std::to_string(server->Port) + "\n", "127.0.0.1"},
        {"socket", "MYHOST localhost\nMYSOCKET " + server->Socket + "\n", "localhost"},
    };
    for (const Way& way : ways) {
      SCOPED_TRACE(server->Flavour + " " + way.name);
      const std::string cfg = way.cfg + "MYUSER dov_pw\n";
      const std::string account = "'dov_pw'@'" + way.host + "'";

      ProgramRun right;
      right.WriteCfg(cfg + "MYPASSWORD " + password + "\n");
      size_t logBefore = testsupport::GeneralLog(*server).size();
      ProcessResult r = right.Start();
      EXPECT_NE(r.Out.find("connecting to db " + L + "mysql" + R + "\n"), std::string::npos) << r.Out;
      std::string log = testsupport::GeneralLog(*server).substr(logBefore);
      EXPECT_NE(log.find("Connect\tdov_pw@" + way.host), std::string::npos) << log;
      EXPECT_NE(log.find("Query\tselect "), std::string::npos) << log;  // the accounts

      ProgramRun wrong;
      wrong.WriteCfg(cfg + "MYPASSWORD " + password + "-not\n");
      r = wrong.Start();
      EXPECT_EQ(r.ExitCode, 1);
      EXPECT_EQ(r.Out, "reading " + L + wrong.Cfg() + R + "\n" +
                           "connecting to mysqld at " + L + way.host + R + "\n" +
                           "Unable to open MySQL session.\n" +
                           "MySQL:1045 Access denied for user " + account + " (using password: YES)\n");
      EXPECT_EQ((r.Out + r.Err).find(password), std::string::npos);

      ProgramRun none;
      none.WriteCfg(cfg);
      r = none.Start();
      EXPECT_EQ(r.ExitCode, 1);
      EXPECT_NE(r.Out.find("Unable to open MySQL session.\n"
                           "MySQL:1045 Access denied for user " + account + " (using password: NO)\n"),
                std::string::npos)
          << r.Out;
    }
    testsupport::RunSql(*server, "drop user 'dov_pw'@'127.0.0.1', 'dov_pw'@'localhost'");
  }
}

// TLS that cannot be had, or a server that cannot be verified: the login
// says why and the program ends with exit code 1. A TLS mode that does not
// exist is a wrong value.
TEST(StartupProcess, TlsRefusalsSayWhyAndEndWithExitCodeOne) {
  const testsupport::Sandbox& legacy = testsupport::LegacyServer();
  const testsupport::Sandbox& modern = testsupport::ModernServer();
  const struct {
    const char* Name;
    std::string Host;
    std::string Cfg;
    std::string Reason;
  } cases[] = {
      {"a server without TLS", "127.0.0.1",
       "MYPORT " + std::to_string(legacy.Port) + "\nMYTLS REQUIRED\n",
       "MySQL:2026 SSL connection error: SSL is required but the server doesn't support it"},
      {"a name the certificate does not hold", "127.1",
       "MYPORT " + std::to_string(modern.Port) + "\nMYTLS VERIFY_IDENTITY\nMYTLSCA " + modern.TlsCa + "\n",
       "MySQL:2026 SSL connection error: certificate verify failed (hostname mismatch)"},
      {"a CA file that is not there", "127.0.0.1",
       "MYPORT " + std::to_string(modern.Port) + "\nMYTLS VERIFY_CA\nMYTLSCA " + legacy.Dir + "/none.pem\n",
       "MySQL:2026 SSL connection error: cannot use the CA file '" + legacy.Dir + "/none.pem': "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ProgramRun run;
    run.WriteCfg("MYHOST " + c.Host + "\nMYUSER dov\nMYPASSWORD\n" + c.Cfg);
    ProcessResult r = run.Start();
    EXPECT_EQ(r.ExitCode, 1);
    const std::string expected = "reading " + L + run.Cfg() + R + "\n" + "connecting to mysqld at " + L +
                                 c.Host + R + "\n" + "Unable to open MySQL session.\n" + c.Reason;
    EXPECT_EQ(r.Out.rfind(expected, 0), 0u) << r.Out;
  }

  ProgramRun wrong;
  wrong.WriteCfg("MYTLS yes please\n");
  ProcessResult r = wrong.Start();
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Out, "reading " + L + wrong.Cfg() + R + "\n" + "Unknown or wrong token line 1 in file " +
                       L + "dov.cfg" + R + "\n" + "MYTLS YES PLEASE\n" + "terminating\n");
}

// MySQL 9's caching_sha2_password after FLUSH PRIVILEGES (the full
// authentication) over TLS and over TCP in the clear with the server's key
// file, and MariaDB 11.8's parsec over TLS: the program logs in and loads
// the accounts. Without TLS or a key the login stops and says why. The
// password appears nowhere.
TEST(StartupProcess, CurrentServersLogInWithTheirMethods) {
  const std::string password = "Pa55-w0rd_of-dov";
  const testsupport::Sandbox& mysql = testsupport::MySQL9Server();
  const testsupport::Sandbox& mariadb = testsupport::MariaDB11Server();
  testsupport::RunSql(mysql,
                      "drop user if exists 'dov_pw'@'127.0.0.1';"
                      "create user 'dov_pw'@'127.0.0.1' identified with caching_sha2_password by '" +
                          password + "';"
                      "grant select on mysql.* to 'dov_pw'@'127.0.0.1';");
  testsupport::EnsurePlugin(mariadb, "parsec", "install soname 'auth_parsec'");
  testsupport::RunSql(mariadb,
                      "drop user if exists 'dov_pw'@'127.0.0.1';"
                      "create user 'dov_pw'@'127.0.0.1' identified via parsec using password('" +
                          password + "');"
                      "grant select on mysql.* to 'dov_pw'@'127.0.0.1';");
  const struct {
    const char* Name;
    const testsupport::Sandbox* Server;
    std::string Cfg;
    bool Tls;
  } ways[] = {
      {"caching_sha2_password over TLS", &mysql,
       "MYTLS VERIFY_IDENTITY\nMYTLSCA " + mysql.TlsCa + "\n", true},
      {"caching_sha2_password with the key file", &mysql,
       "MYTLS DISABLED\nMYSERVERKEY " + mysql.ServerPublicKey + "\n", false},
      {"parsec over TLS", &mariadb, "MYTLS VERIFY_CA\nMYTLSCA " + mariadb.TlsCa + "\n", true},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.Name);
    testsupport::RunSql(*way.Server, "flush privileges");
    ProgramRun run;
    run.WriteCfg("MYHOST 127.0.0.1\nMYPORT " + std::to_string(way.Server->Port) +
                 "\nMYUSER dov_pw\nMYPASSWORD " + password + "\n" + way.Cfg);
    const std::size_t logBefore = testsupport::GeneralLog(*way.Server).size();
    ProcessResult r = run.Start();
    EXPECT_NE(r.Out.find("connecting to db " + L + "mysql" + R + "\n"), std::string::npos) << r.Out;
    EXPECT_EQ((r.Out + r.Err).find(password), std::string::npos);
    const std::string log = testsupport::GeneralLog(*way.Server).substr(logBefore);
    EXPECT_NE(log.find("dov_pw@127.0.0.1 on  using " + std::string(way.Tls ? "SSL/TLS" : "TCP/IP")),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(" from user order by user,host"), std::string::npos) << log;  // the accounts
  }

  testsupport::RunSql(mysql, "flush privileges");
  ProgramRun clear;
  clear.WriteCfg("MYHOST 127.0.0.1\nMYPORT " + std::to_string(mysql.Port) +
                 "\nMYUSER dov_pw\nMYPASSWORD " + password + "\nMYTLS DISABLED\n");
  ProcessResult r = clear.Start();
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_NE(r.Out.find("Unable to open MySQL session.\n"
                       "MySQL:2061 Authentication requires secure connection\n"),
            std::string::npos)
      << r.Out;
  EXPECT_EQ((r.Out + r.Err).find(password), std::string::npos);
  testsupport::RunSql(mysql, "drop user 'dov_pw'@'127.0.0.1'");
  testsupport::RunSql(mariadb, "drop user 'dov_pw'@'127.0.0.1'");
}

TEST(StartupProcess, AWrongPortEndsLikeAWrongColour) {
  ProgramRun run;
  run.WriteCfg("MYHOST 127.0.0.2\nMYPORT 70000 ; too large\n");
  ProcessResult r = run.Start();
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Out, "reading " + L + run.Cfg() + R + "\n" +
                       "Unknown or wrong token line 2 in file " + L + "dov.cfg" + R + "\n" +
                       "MYPORT 70000\n" + "terminating\n");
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
